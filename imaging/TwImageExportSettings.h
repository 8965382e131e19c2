// The settings of one image export: size rule, file type and JPEG factor,
// naming rule, overwrite rule, output folder and effect preset. A site keeps
// one for its full-size photos and one for its thumbnails, and compares them
// with the ones of its previous publishing (sameDictionaryFields).
#pragma once

#include <string>

// Marks an export settings dictionary; written, never read.
inline constexpr const char* TW_EXPORT_SETTINGS_IDENTIFIER = "TW1829AFC990F";

struct TwImageExportSettings {
    // 0 (and any value not listed) box 640×480, 1 box 800×600, 2 box
    // 1024×768, 3 box 320×240, 4 exactly customSizeWidth×customSizeHeight,
    // 5 percentages of the photo's sides, 6 the photo's own size.
    int outputSizeOption = 2;
    float customSizeWidth = 150.0f;
    float customSizeHeight = 150.0f;
    float customSizeWidthPercent = 100.0f;
    float customSizeHeightPercent = 100.0f;
    bool retainAspect = true;     // option 4: fill and centre-crop instead of stretching
    bool onlyMakeSmaller = true;  // box options: never enlarge
    // 0 the photo's own format, 1 PNG, 2 GIF, 3 TIFF, 4 JPEG, 5 BMP.
    int outputFileType = 0;
    float jpgCompressionFactor = 1.0f;  // 0.0 to 1.0, for type 4
    bool doNotRenameFile = false;
    // 0 "n", 1 "0n", 2 "00n", 4 to 7 "n_<date>"; see TwExportNaming.h.
    int namingOption = 0;
    // When the file exists: 2 skip, 1 skip only the source photo itself, else write.
    int overwriteOption = 0;
    std::string name = "Default";
    std::string outputDir;
    std::string renamePrefix = "image";
    std::string effectName;  // preset to apply; empty for none
    // How the files are written, from the site's settings; not in the
    // dictionary (what each file was made from records them).
    bool fullChroma = false;        // JPEG: full colour detail, else 4:2:0
    std::string copyrightWhenNone;  // for photos whose files carry no copyright

    bool operator==(const TwImageExportSettings&) const = default;

    // Whether every field kept in the settings dictionary is equal (all but
    // outputDir, effectName, fullChroma and copyrightWhenNone). Numbers count
    // as equal when they agree to the six decimals the dictionary keeps.
    bool sameDictionaryFields(const TwImageExportSettings& other) const;
};
