#include "TwLibraryImageFiles.h"

#include "TwImageDecoder.h"
#include "TwImageEncoder.h"
#include "TwImageScaler.h"
#include "TwVipsRuntime.h"

#include <wx/string.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <fstream>

namespace {

TwImageFileType thumbnailTypeFor(const std::filesystem::path& destination) {
    const auto type = TwImageFileTypeFromExtension(destination.extension().string());
    if (type == TwImageFileType::PNG || type == TwImageFileType::GIF || type == TwImageFileType::BMP) return *type;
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

// Temporary file and rename, so no reader sees half a file, but no fsync
// per thumbnail: the batch makes its files durable once, before library.xml
// names them.
bool writeUnsynced(const std::filesystem::path& destination, const std::string& bytes, std::string& error) {
    std::string temp = (destination.parent_path() / ".thumbnail-XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::string("cannot write the thumbnail: ") + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const int writeErrno = done == bytes.size() ? 0 : (errno ? errno : EIO);
    const bool closed = ::close(fd) == 0;
    if (writeErrno != 0 || !closed || ::fchmodat(AT_FDCWD, temp.c_str(), 0644, 0) != 0 ||
        ::rename(temp.c_str(), destination.c_str()) != 0) {
        error = std::string("cannot write the thumbnail: ") + std::strerror(writeErrno ? writeErrno : errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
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
    std::string why;
    const auto bytes = TwEncodeImage(thumbnail, thumbnailTypeFor(destination), kTwDefaultJpegFactor, &why);
    if (!bytes) {
        error = "cannot make the thumbnail: " + why;
        return false;
    }
    return writeUnsynced(destination, *bytes, error);
}

bool TwCanDecodeImage(const std::filesystem::path& source, std::string& error) {
    return !decodeOrExplain(source, error).isNone();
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
