/*
 * Writes the pictures that a site's settings hold as PNG bytes into the generated site: an .ico
 * site icon, the header logo, a background image and a custom page image. It also reads an image
 * file's width. Each writer decodes the bytes first. On any failure it adds a trace warning
 * through logGap naming the target and the reason, then reports the failure as false or an empty
 * optional.
 */
#include "TwSiteImages.h"

#include "TwBmpIcoWriter.h"
#include "TwImage.h"
#include "TwImageDecoder.h"
#include "TwImageEncoder.h"
#include "TwImageExporter.h"
#include "TwImageScaler.h"
#include "TwUtilities.h"

#include "TwSiteLog.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// An icon picture larger than this on either side is fitted down before it becomes the icon entry.
constexpr int kIconMaxSide = 256;
// A background whose longer side is above this is reduced; smaller ones keep their pixels.
constexpr int kBackgroundMaxSide = 1800;

void logGap(const fs::path& target, const std::string& why) {
    TwLogSiteGap(wxString::FromUTF8("Site picture " + target.string() + " not written: " + why));
}

// Logs when the bytes do not decode, so callers need only test isNone().
TwPlatformImage decoded(const std::string& png, const fs::path& target) {
    TwPlatformImage image = TwDecodeImageBytes(png);
    if (image.isNone()) logGap(target, "the picture is not a readable image");
    return image;
}

// Logs the error of a failed write and returns whether the write succeeded.
bool written(const TwWriteResult& result, const fs::path& target) {
    if (!result) logGap(target, result.error);
    return result.ok;
}

}  // namespace

bool TwWriteSiteIcon(const std::string& png, const fs::path& target) {
    // The PNG bytes become the icon entry unchanged when the header gives at most 256 × 256 and
    // the bytes decode. Otherwise the picture is decoded, fitted into a box of min(width, 256) ×
    // min(height, 256) and re-encoded; for example, 512 × 300 gets a box of 256 × 256.
    std::string entry = png;
    auto size = TwPngDimensions(png);
    if (!size || size->first > kIconMaxSide || size->second > kIconMaxSide || TwDecodeImageBytes(png).isNone()) {
        const TwPlatformImage image = decoded(png, target);
        if (image.isNone()) return false;
        const TwPlatformImage fitted = TwScaleImage(image, std::min(image.width(), kIconMaxSide),
                                                    std::min(image.height(), kIconMaxSide), TwScaleMode::Fit);
        auto encoded = fitted.isNone() ? std::nullopt : TwEncodeImage(fitted, TwImageFileType::PNG);
        if (!encoded) {
            logGap(target, "the picture cannot be encoded");
            return false;
        }
        entry = std::move(*encoded);
        // The icon's declared size must be that of the re-encoded entry, not of the original
        // picture.
        size = std::make_pair(fitted.width(), fitted.height());
    }
    const auto icon = TwEncodeIcoFromPng(entry, size->first, size->second);
    if (!icon) {
        logGap(target, "the picture cannot be made into an icon");
        return false;
    }
    return written(TwWriteFileAtomically(target, *icon), target);
}

std::optional<int> TwWriteHeaderLogo(const std::string& png, const fs::path& target) {
    const TwPlatformImage image = decoded(png, target);
    // The returned height is read from the decoded picture, which is the image written to the
    // file.
    if (image.isNone() || !written(TwWriteImageFile(image, target, TwImageFileType::PNG), target)) return std::nullopt;
    return image.height();
}

bool TwSaveBackgroundImage(const std::string& png, const fs::path& folder, const std::string& fileName) {
    const TwPlatformImage image = decoded(png, folder / fileName);
    if (image.isNone()) return false;
    // Tiles keep their pixels; only a picture larger than a wide screen is reduced.
    const bool large = std::max(image.width(), image.height()) > kBackgroundMaxSide;
    // For example, 2400 × 1200 exceeds 1800 and is scaled, while 1800 × 1800 is kept as is.
    const TwPlatformImage saved = large ? TwUtilities::_getScaledImage(image, kBackgroundMaxSide, false) : image;
    if (TwUtilities::_saveImageFile(saved, folder, wxString::FromUTF8(fileName))) return true;
    logGap(folder / fileName, "the scaled picture cannot be written");
    return false;
}

bool TwSaveScaledPageImage(const std::string& png, const fs::path& target) {
    const TwPlatformImage image = decoded(png, target);
    if (image.isNone() || !written(TwWriteImageFile(image, target, TwImageFileType::PNG), target)) return false;
    // A picture under 1024 wide and under 768 high stays as the plain PNG. Pictures of 1024 × 600
    // or 800 × 768 go on to the export.
    if (image.width() < 1024 && image.height() < 768) return true;
    // The export works on a TwImage opened from the file just written. With doNotRenameFile and
    // the file's own folder as outputDir, its output lands on the same path.
    const std::unique_ptr<TwImage> saved = TwImage::initWithFile(target.string());
    if (!saved->hasSourceImage()) return false;
    TwImageExportSettings settings;
    settings.doNotRenameFile = true;
    settings.outputDir = target.parent_path().string();
    settings.outputSizeOption = 2;
    settings.retainAspect = true;
    TwImageExporter exporter({saved.get()}, settings);
    exporter.totalFiles = 1;
    exporter.startFile = 0;
    exporter.exportImages();
    // Success means the export wrote exactly one file.
    return exporter.writtenFiles() == 1;
}

std::optional<int> TwImageFileWidth(const fs::path& file) {
    const TwPlatformImage image = TwDecodeImageFile(file);  // reads the header only
    if (image.isNone()) return std::nullopt;
    return image.width();
}
