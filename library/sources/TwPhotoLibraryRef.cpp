/*
 * Derives a photo's identifier, so prefix pics and number 12 give pics12, and the file that
 * browsers show for it.
 */
#include "TwPhotoLibraryRef.h"

wxString TwPhotoLibraryRef::UID() const {
    return wxString::FromUTF8(uidPrefix) << static_cast<unsigned long>(uidNumber);
}

std::optional<std::filesystem::path> TwPhotoLibraryRef::imageRepresentation() const {
    if (!thumbnailPath.empty()) return std::filesystem::path(thumbnailPath);
    if (!fullSizePath.empty()) return std::filesystem::path(fullSizePath);
    return std::nullopt;
}
