/*
 * Turns decoded photos into the library's stored files, a scaled thumbnail and JPEG conversions,
 * each placed in its folder so that no reader sees a partial file. TwLibraryThumbnailSize fixes
 * the thumbnail's size, TwMakeLibraryThumbnail scales it and renders it into memory, and
 * TwWriteLibraryThumbnail encodes it by the destination's extension. TwEncodeLibraryJpeg produces
 * converted full-size bytes, which TwWriteNewLibraryFile stores.
 */
#include "TwLibraryImageFiles.h"

#include "TwImageEncoder.h"
#include "TwImageScaler.h"
#include "TwPublishedMetadata.h"
#include "TwVipsRuntime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// PNG, GIF and BMP thumbnails keep their type; any other or unknown extension is encoded as JPEG.
TwImageFileType thumbnailTypeFor(const std::filesystem::path& destination) {
    const auto type = TwImageFileTypeFromExtension(destination.extension().string());
    if (type == TwImageFileType::PNG || type == TwImageFileType::GIF || type == TwImageFileType::BMP) return *type;
    return TwImageFileType::JPEG;
}

// Temporary file beside the destination, then renamed (or, for a new file,
// linked, which never replaces one), so no reader sees half a file.
bool writeUnsynced(const std::filesystem::path& destination, const std::string& bytes, bool replace,
                   std::string& error) {
    // The temp file sits in the destination's folder, so rename and link stay within one file
    // system.
    std::string temp = (destination.parent_path() / ".import-XXXXXX").string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = std::string("cannot write into the library: ") + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    int writeErrno = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried, and a write of 0 bytes counts as EIO so the loop cannot
        // spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeErrno = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (writeErrno == 0 && !closed) writeErrno = errno;
    // mkstemp creates the file readable only by its owner; 0644 gives stored files the usual
    // permissions.
    if (writeErrno == 0 && ::fchmodat(AT_FDCWD, temp.c_str(), 0644, 0) != 0) writeErrno = errno;
    if (writeErrno == 0) {
        // rename replaces an existing destination in one step, while link fails when the name
        // already exists, so a new photo never overwrites another.
        const int placed = replace ? ::rename(temp.c_str(), destination.c_str())
                                   : ::link(temp.c_str(), destination.c_str());
        if (placed != 0) writeErrno = errno;
    }
    // After a link the file has two names, so the temp name is removed on success as well as on
    // any failure.
    if (writeErrno != 0 || !replace) ::unlink(temp.c_str());
    if (writeErrno != 0) {
        error = std::string("cannot write into the library: ") + std::strerror(writeErrno);
        return false;
    }
    return true;
}

}  // namespace

TwThumbnailSize TwLibraryThumbnailSize(int width, int height) {
    // Photos within the limit keep their size, and a dimension of 0 becomes 1.
    if (width <= kTwLibraryThumbnailSize && height <= kTwLibraryThumbnailSize)
        return {std::max(1, width), std::max(1, height)};
    // Widened so that a dimension times the limit cannot overflow int.
    const long long w = width;
    const long long h = height;
    if (w >= h)
        return {kTwLibraryThumbnailSize, static_cast<int>(std::max(1LL, h * kTwLibraryThumbnailSize / w))};
    return {static_cast<int>(std::max(1LL, w * kTwLibraryThumbnailSize / h)), kTwLibraryThumbnailSize};
}

TwPlatformImage TwMakeLibraryThumbnail(const TwPlatformImage& photo, TwDecodeProblem& problem) {
    const TwThumbnailSize size = TwLibraryThumbnailSize(photo.width(), photo.height());
    const bool scale = size.width != photo.width() || size.height != photo.height();
    // A reduction shrinks while decoding when the photo comes straight from its file.
    const TwPlatformImage thumbnail = scale ? TwScaleImage(photo, size.width, size.height, TwScaleMode::Stretch) : photo;
    try {
        // copy_memory renders the scaled pipeline into memory, so the thumbnail no longer depends
        // on the photo's source; a libvips error here becomes a Damaged problem.
        if (!thumbnail.isNone()) return TwPlatformImage(thumbnail.vipsImage().copy_memory());
        problem = {TwDecodeFailure::Damaged, "the photo cannot be scaled"};
    } catch (const vips::VError& error) {
        problem = {TwDecodeFailure::Damaged, error.what()};
    }
    return {};
}

bool TwEncodeLibraryJpeg(const TwPlatformImage& photo, const std::filesystem::path& source, std::string& bytes,
                         TwDecodeProblem& problem) {
    std::string why;
    std::optional<std::string> encoded = TwEncodeImage(photo, TwImageFileType::JPEG, kTwDefaultJpegFactor, &why);
    // problem is set only on failure, and bytes only on success.
    if (!encoded) {
        problem = {TwDecodeFailure::Damaged, why};
        return false;
    }
    // The stored copy is what publishing reads the credit from; without it
    // the photo is still kept.
    TwAddPublishedMetadata(*encoded, TwImageFileType::JPEG, source, {});
    bytes = std::move(*encoded);
    return true;
}

bool TwWriteLibraryThumbnail(const TwPlatformImage& thumbnail, const std::filesystem::path& destination,
                             std::string& error) {
    std::string why;
    const auto bytes = TwEncodeImage(thumbnail, thumbnailTypeFor(destination), kTwDefaultJpegFactor, &why);
    if (!bytes) {
        error = "cannot make the thumbnail: " + why;
        return false;
    }
    // Replacing, so a thumbnail made again for an existing photo overwrites the old one.
    return writeUnsynced(destination, *bytes, true, error);
}

bool TwWriteNewLibraryFile(const std::filesystem::path& destination, const std::string& bytes, std::string& error) {
    // Never replacing: an existing file of that name makes the write fail instead.
    return writeUnsynced(destination, bytes, false, error);
}
