#include "TwLibraryImageFiles.h"

#include "TwImageDecoder.h"
#include "TwImageEncoder.h"
#include "TwImageScaler.h"
#include "TwVipsRuntime.h"

#include <wx/string.h>

#include <algorithm>
#include <fstream>

namespace {

TwImageFileType thumbnailTypeFor(const std::filesystem::path& destination) {
    const wxString extension = wxString::FromUTF8(destination.extension().string()).Lower();
    if (extension == ".png") return TwImageFileType::PNG;
    if (extension == ".gif") return TwImageFileType::GIF;
    if (extension == ".bmp") return TwImageFileType::BMP;
    return TwImageFileType::JPEG;
}

// Tells an unreadable file apart from one that is not a usable image.
TwPlatformImage decodeOrExplain(const std::filesystem::path& source, std::string& error) {
    if (!TwEnsureVips()) {
        error = "the image library cannot start";
        return {};
    }
    if (!std::ifstream(source, std::ios::binary).is_open()) {
        error = "cannot open the file";
        return {};
    }
    TwPlatformImage image = TwDecodeImageFile(source);
    if (image.isNone()) error = "not a readable image (unknown format, damaged or too large)";
    return image;
}

}  // namespace

TwThumbnailSize TwLibraryThumbnailSize(int width, int height) {
    if (width <= kTwLibraryThumbnailSize && height <= kTwLibraryThumbnailSize)
        return {std::max(1, width), std::max(1, height)};
    const long long w = width;
    const long long h = height;
    if (w >= h)
        return {kTwLibraryThumbnailSize, static_cast<int>(std::max(1LL, h * kTwLibraryThumbnailSize / w))};
    return {static_cast<int>(std::max(1LL, w * kTwLibraryThumbnailSize / h)), kTwLibraryThumbnailSize};
}

bool TwWriteLibraryThumbnail(const std::filesystem::path& source, const std::filesystem::path& destination,
                             std::string& error) {
    // The decode is lazy: only the header is read here, and a reduction
    // shrinks while decoding.
    const TwPlatformImage image = decodeOrExplain(source, error);
    if (image.isNone()) return false;
    const TwThumbnailSize size = TwLibraryThumbnailSize(image.width(), image.height());
    const bool scale = size.width != image.width() || size.height != image.height();
    const TwPlatformImage thumbnail = scale ? TwScaleImage(image, size.width, size.height, TwScaleMode::Stretch) : image;
    if (thumbnail.isNone()) {
        error = "cannot decode the image (damaged or truncated)";
        return false;
    }
    const TwWriteResult written = TwWriteImageFile(thumbnail, destination, thumbnailTypeFor(destination));
    if (!written) {
        error = written.error.empty() ? "cannot write the thumbnail" : written.error;
        return false;
    }
    return true;
}

bool TwConvertToJpeg(const std::filesystem::path& source, const std::filesystem::path& destination,
                     std::string& error) {
    const TwPlatformImage image = decodeOrExplain(source, error);
    if (image.isNone()) return false;
    const TwWriteResult written = TwWriteImageFile(image, destination, TwImageFileType::JPEG);
    if (!written) {
        error = written.error.empty() ? "cannot convert the image to JPEG" : written.error;
        return false;
    }
    return true;
}
