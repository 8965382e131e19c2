/*
 * Decodes photo thumbnails on worker threads, keyed by path, modification time and size. want
 * replaces the queue with the keys needed now, skipping any already in decode. Each worker takes
 * the front key, decodes it outside the lock, and hands the result to the done callback from its
 * own thread. Decoding tries a quick JPEG path first and falls back to libvips, with a header
 * check before the full thumbnail.
 */
#include "TwThumbnailLoader.h"

#include "TwImageDecoder.h"
#include "TwJpegThumbnail.h"
#include "TwVipsRuntime.h"

#include <vips/vips8>

#include <algorithm>

namespace fs = std::filesystem;

std::size_t TwThumbKeyHash::operator()(const TwThumbKey& key) const {
    std::size_t h = std::hash<std::string>()(key.path);
    // Each field is mixed into the running hash, so the same path with another write time or size
    // gives a different hash.
    h ^= std::hash<std::int64_t>()(key.modified) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<int>()(key.size) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

TwThumbKey TwMakeThumbKey(const fs::path& path, int size) {
    TwThumbKey key{path.string(), 0, size, false};
    std::error_code ec;
    // A missing file or a folder keeps modified at 0 and exists false; the worker then delivers
    // empty pixels without decoding.
    if (!fs::is_regular_file(path, ec)) return key;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return key;
    // A rewrite of the file changes this tick count and so the key.
    key.modified = static_cast<std::int64_t>(time.time_since_epoch().count());
    key.exists = true;
    return key;
}

TwThumbPixels TwDecodeThumbnail(const fs::path& path, int size) {
    if (std::optional<TwThumbPixels> quick = TwDecodeJpegThumbnail(path, size)) return std::move(*quick);
    TwThumbPixels out;
    if (size < 1 || !TwEnsureVips()) return out;
    try {
        // The header alone tells whether the loader is one we allow and the
        // photo is within the pixel limit.
        const vips::VImage header = vips::VImage::new_from_file(path.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        // An image over the pixel limit gives empty pixels rather than a thumbnail.
        if (!TwWithinPixelLimit(header)) return out;
        vips::VImage image = vips::VImage::thumbnail(
            path.c_str(), size, vips::VImage::option()->set("height", size)->set("size", VIPS_SIZE_DOWN));
        image = TwNormaliseToSrgb(image);
        // The output ends as three 8-bit bands: extra bands are cut, and a single grey band is
        // copied into three.
        if (image.bands() > 3) image = image.extract_band(0, vips::VImage::option()->set("n", 3));
        if (image.bands() == 1) image = image.bandjoin({image, image});
        if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
        std::size_t length = 0;
        void* memory = image.write_to_memory(&length);
        const auto* bytes = static_cast<const unsigned char*>(memory);
        out.width = image.width();
        out.height = image.height();
        out.rgb.assign(bytes, bytes + length);
        // The caller owns the buffer from write_to_memory, so it is freed with g_free once copied.
        g_free(memory);
        // A buffer of any other length is discarded; a 40 × 30 thumbnail must give 3600 bytes.
        if (out.rgb.size() != static_cast<std::size_t>(out.width) * out.height * 3) out = TwThumbPixels{};
    } catch (const vips::VError&) {
        out = TwThumbPixels{};
    }
    return out;
}

TwThumbnailLoader::TwThumbnailLoader(unsigned threads, Done done) : m_done(std::move(done)) {
    // At least one worker is started even when threads is 0.
    for (unsigned i = 0; i < std::max(1u, threads); ++i) m_threads.emplace_back([this] { run(); });
}

TwThumbnailLoader::~TwThumbnailLoader() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
        // Queued keys are dropped, while keys already in decode finish and are delivered before
        // join returns.
        m_waiting.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void TwThumbnailLoader::want(const std::vector<TwThumbKey>& keys) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Each call replaces the queue rather than extending it, so keys asked for earlier but not
        // now are dropped.
        m_waiting.clear();
        for (const TwThumbKey& key : keys) {
            if (std::find(m_inProgress.begin(), m_inProgress.end(), key) == m_inProgress.end() &&
                std::find(m_waiting.begin(), m_waiting.end(), key) == m_waiting.end())
                m_waiting.push_back(key);
        }
    }
    m_wake.notify_all();
}

void TwThumbnailLoader::run() {
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_waiting.empty(); });
        if (m_stop) return;
        TwThumbKey key = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Listing the key as in progress keeps want from queuing it again while it decodes.
        m_inProgress.push_back(key);
        lock.unlock();
        auto pixels = std::make_shared<const TwThumbPixels>(
            !key.exists ? TwThumbPixels{} : TwDecodeThumbnail(fs::path(key.path), key.size));
        // The callback runs on this worker thread with the lock released.
        m_done(key, pixels);
        lock.lock();
        m_inProgress.erase(std::find(m_inProgress.begin(), m_inProgress.end(), key));
    }
}
