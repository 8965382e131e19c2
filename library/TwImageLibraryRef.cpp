/*
 * Treats an empty path as not known and falls through to the next choice.
 */
#include "TwImageLibraryRef.h"

std::optional<std::filesystem::path> TwImageLibraryRef::imageRepresentation() const {
    if (!thumbnailPath.empty()) return thumbnailPath;
    if (!fullSizePath.empty()) return fullSizePath;
    return std::nullopt;
}
