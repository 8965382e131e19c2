/*
 * Copies an album's leading photos out of the shared store, in list order.
 */
#include "TwPhotoList.h"

#include <algorithm>

std::vector<TwPhotoLibraryRef> TwPhotoList::first(std::size_t count) const {
    std::vector<TwPhotoLibraryRef> photos;
    const std::size_t n = std::min(count, size());
    photos.reserve(n);
    for (std::size_t i = 0; i < n; ++i) photos.push_back((*this)[i]);
    return photos;
}
