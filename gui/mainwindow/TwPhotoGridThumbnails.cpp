/*
 * Maps grid items to thumbnail keys, serves bitmaps from a cache bounded in bytes, and asks the
 * loader for the cells in view. Decoded pixels arrive on a loader thread and are posted to the
 * main thread. There store turns them into a bitmap and announces them through the arrived
 * callback, so the grid can redraw. reset must run with the item count before lookup, shows,
 * requestVisible or visibleReady, because m_keys is indexed by item.
 */
#include "TwPhotoGridThumbnails.h"

#include <wx/app.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>

TwPhotoGridThumbnails::TwPhotoGridThumbnails(std::size_t cacheBytes, std::function<void(const TwThumbKey&)> arrived)
    : m_cache(cacheBytes), m_arrived(std::move(arrived)) {
    // The posted lambda holds only a weak reference. Once the destructor drops m_alive, calls
    // still waiting in the event queue find it expired and skip store.
    const std::weak_ptr<int> alive = m_alive;
    m_loader = std::make_unique<TwThumbnailLoader>(2, [this, alive](const TwThumbKey& key,
                                                                    std::shared_ptr<const TwThumbPixels> pixels) {
        wxTheApp->CallAfter([this, alive, key, pixels] {
            if (alive.lock()) store(key, *pixels);
        });
    });
}

TwPhotoGridThumbnails::~TwPhotoGridThumbnails() {
    // Cleared before the loader stops, so results posted during shutdown are ignored.
    m_alive.reset();
    m_loader.reset();  // joins the workers
}

void TwPhotoGridThumbnails::reset(std::size_t count) { m_keys.assign(count, std::nullopt); }

const TwThumbKey& TwPhotoGridThumbnails::keyFor(std::size_t index, const TwGridItem& item, int size) {
    std::optional<TwThumbKey>& key = m_keys[index];
    // The key is reused while the size stays the same, and remade when the grid's thumbnail size
    // changes.
    if (!key || key->size != size) key = TwMakeThumbKey(item.image, size);
    return *key;
}

TwGridThumbnail TwPhotoGridThumbnails::lookup(std::size_t index, const TwGridItem& item, int size) {
    const TwThumbKey& key = keyFor(index, item, size);
    const wxBitmap* bitmap = key.exists ? m_cache.find(key) : nullptr;
    // missing is set when the file does not exist or its cached entry is the null bitmap. An
    // existing file with no entry yet gives neither, so its placeholder shows until the decode
    // arrives.
    if (bitmap && bitmap->IsOk()) return {bitmap, false};
    // A null bitmap in the cache: the file could not be read.
    return {nullptr, !key.exists || bitmap};
}

void TwPhotoGridThumbnails::store(const TwThumbKey& key, const TwThumbPixels& pixels) {
    if (pixels.rgb.empty()) {
        // An empty pixel buffer means the decode failed. The small fixed cost keeps the failure
        // cached, so requestVisible does not ask for it again while it stays there.
        m_cache.insert(key, wxNullBitmap, 64);  // remembered as unreadable
    } else {
        // wxImage takes ownership of malloc'ed data.
        auto* data = static_cast<unsigned char*>(malloc(pixels.rgb.size()));
        // If the allocation fails the result is dropped and arrived is not called.
        if (!data) return;
        std::copy(pixels.rgb.begin(), pixels.rgb.end(), data);
        const wxImage image(pixels.width, pixels.height, data);
        // The cost counts four bytes per pixel: a 100x80 thumbnail has 24000 RGB bytes and counts
        // as 32000.
        m_cache.insert(key, wxBitmap(image), pixels.rgb.size() / 3 * 4);
    }
    m_arrived(key);
}

void TwPhotoGridThumbnails::requestVisible(const TwPhotoGridLayout& l, const std::vector<TwGridItem>& items) {
    const int firstRow = l.firstVisibleRow();
    const int lastRow = l.lastVisibleRow();
    std::vector<TwThumbKey> wanted;
    const auto add = [&](int row) {
        // Rows outside the layout, such as the extra row above the first one, are skipped.
        if (row < 0 || row >= l.rows) return;
        for (int column = 0; column < l.columns; ++column) {
            const std::size_t i = l.indexOf(row, column);
            if (i >= items.size()) return;
            const TwThumbKey& key = keyFor(i, items[i], l.thumb);
            if (key.exists && !m_cache.contains(key)) wanted.push_back(key);
        }
    };
    for (int row = firstRow; row <= lastRow; ++row) add(row);
    add(lastRow + 1);
    add(firstRow - 1);
    m_loader->want(wanted);
}

bool TwPhotoGridThumbnails::visibleReady(const TwPhotoGridLayout& l) const {
    for (int row = l.firstVisibleRow(); row <= l.lastVisibleRow(); ++row) {
        for (int column = 0; column < l.columns; ++column) {
            const std::size_t i = l.indexOf(row, column);
            // Items past the last one and missing files count as ready. An item not yet keyed at
            // this size is not ready.
            if (i >= l.count) break;
            if (!m_keys[i] || m_keys[i]->size != l.thumb) return false;
            if (m_keys[i]->exists && !m_cache.contains(*m_keys[i])) return false;
        }
    }
    return true;
}
