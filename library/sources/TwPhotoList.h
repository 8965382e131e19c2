// An album's photos: positions into the photo store its source shares with
// all its albums, so a photo that is in ten albums is kept once.
#pragma once

#include "TwPhotoLibraryRef.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// A deque grows in blocks: no moment with two copies of a large store.
using TwPhotoStore = std::deque<TwPhotoLibraryRef>;

class TwPhotoList {
public:
    TwPhotoList() = default;
    TwPhotoList(std::shared_ptr<const TwPhotoStore> store, std::vector<std::uint32_t> positions)
        : m_store(std::move(store)), m_positions(std::move(positions)) {}

    std::size_t size() const { return m_positions.size(); }
    bool empty() const { return m_positions.empty(); }
    const TwPhotoLibraryRef& operator[](std::size_t index) const { return (*m_store)[m_positions[index]]; }
    // Copies of the first count photos (all when count is larger).
    std::vector<TwPhotoLibraryRef> first(std::size_t count) const;

private:
    std::shared_ptr<const TwPhotoStore> m_store;
    std::vector<std::uint32_t> m_positions;
};
