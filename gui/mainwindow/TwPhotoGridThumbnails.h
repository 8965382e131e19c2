// The photo grid's thumbnails: a key per item (path, modification time,
// size) made when the item is first drawn, the bitmaps in a cache bounded
// in bytes, and a loader that decodes the cells in view on worker threads
// (libvips shrink-on-load).
#pragma once

#include "TwGridItem.h"
#include "TwLruCache.h"
#include "TwPhotoGridLayout.h"
#include "TwThumbnailLoader.h"

#include <wx/bitmap.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a cell shows: its thumbnail, or that the file is missing or
// unreadable; neither while the thumbnail is being decoded.
struct TwGridThumbnail {
    const wxBitmap* bitmap = nullptr;
    bool missing = false;
};

class TwPhotoGridThumbnails {
public:
    // arrived runs on the main thread once a thumbnail is in the cache.
    TwPhotoGridThumbnails(std::size_t cacheBytes, std::function<void(const TwThumbKey&)> arrived);
    ~TwPhotoGridThumbnails();  // waits for the decodes in progress
    TwPhotoGridThumbnails(const TwPhotoGridThumbnails&) = delete;
    TwPhotoGridThumbnails& operator=(const TwPhotoGridThumbnails&) = delete;

    // New items: no keys yet.
    void reset(std::size_t count);
    TwGridThumbnail lookup(std::size_t index, const TwGridItem& item, int size);
    // True when the item is drawn with this thumbnail.
    bool shows(std::size_t index, const TwThumbKey& key) const { return m_keys[index] && *m_keys[index] == key; }
    // The rows in view first, then one row either side for smooth scrolling.
    void requestVisible(const TwPhotoGridLayout& layout, const std::vector<TwGridItem>& items);
    // Every item in view has its thumbnail (or its placeholder).
    bool visibleReady(const TwPhotoGridLayout& layout) const;

    std::size_t cachedCount() const { return m_cache.size(); }
    std::size_t cachedBytes() const { return m_cache.cost(); }

private:
    const TwThumbKey& keyFor(std::size_t index, const TwGridItem& item, int size);
    void store(const TwThumbKey& key, const TwThumbPixels& pixels);

    std::vector<std::optional<TwThumbKey>> m_keys;  // per item, made when first drawn
    TwLruCache<TwThumbKey, wxBitmap, TwThumbKeyHash> m_cache;
    std::function<void(const TwThumbKey&)> m_arrived;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::unique_ptr<TwThumbnailLoader> m_loader;
};
