// One theme: the values of its manifest plus the paths of its folder.
#pragma once

#include "TwThemeManifestReader.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class TwTheme {
public:
    // Entry keys computed from the theme folder. A manifest element of the
    // same name overrides one only with a place strictly inside the theme
    // folder (relative to it, or absolute), so a theme never publishes
    // files from elsewhere.
    static constexpr const char* kManifestPath = "manifestPath";
    static constexpr const char* kThemePath = "themePath";      // folder + "/"
    static constexpr const char* kPreviewPath = "previewPath";  // preview.png, else preview.jpg
    static constexpr const char* kHtmlPath = "htmlPath";        // folder + "/html/"
    // Manifest keys the application reads.
    static constexpr const char* kDisplayName = "displayname";
    static constexpr const char* kDefaultBackgroundColor = "defaultbackgroundcolor";
    static constexpr const char* kDefaultFontColor = "defaultfontcolor";
    static constexpr const char* kMaxButtonCharacters = "maxbuttoncharacters";
    static constexpr const char* kThumbnailWidth = "thumbnailwidth";
    static constexpr const char* kThumbnailHeight = "thumbnailheight";
    static constexpr const char* kThumbnailColumns = "thumbnailcolumns";
    static constexpr const char* kRecommendedFullSize = "recommendedimagessizefullsize";
    static constexpr const char* kRecommendedHalfSize = "recommendedimagessizehalfsize";

    // Reads the manifest at path; none (with the reason in error) when it
    // cannot be read or is not well-formed XML.
    static std::shared_ptr<const TwTheme> initWithThemeManifest(const std::filesystem::path& manifest,
                                                                std::string* error = nullptr);
    // A theme from values already at hand (tests, stored dictionaries).
    explicit TwTheme(TwThemeValues values) : m_values(std::move(values)) {}

    const TwThemeValues& dictionary() const { return m_values; }
    std::optional<wxString> value(const std::string& key) const;
    // The integer value of key, or fallback when absent or not an integer.
    long long intValue(const std::string& key, long long fallback) const;

    wxString displayName() const { return value(kDisplayName).value_or(wxString()); }
    std::filesystem::path themeFolder() const;
    std::filesystem::path htmlFolder() const;
    // Empty when the preview is no file of the theme's own.
    std::filesystem::path previewFile() const;
    // A file or folder of the theme's own: strictly inside its folder, also
    // with links resolved. A link in a downloaded theme that points at a
    // file of the user's must never bring that file into a site.
    bool isOwnFile(const std::filesystem::path& path) const;
    // The layout picture of page 1 to 4 (layouts/home.jpg, else .png, ...);
    // empty for another page number, or when it is no file of the theme's own.
    std::filesystem::path layoutFile(int page) const;

private:
    std::filesystem::path pathValue(const char* key) const;

    TwThemeValues m_values;
};
