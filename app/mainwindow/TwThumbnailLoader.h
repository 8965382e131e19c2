// Decodes thumbnails off the main thread. The photo grid says which cells it
// needs now (the visible ones, in drawing order); that list replaces what
// was still waiting, so a fast scroll never decodes cells that went by.
// Each decode uses libvips' shrink-on-load and delivers 8-bit RGB pixels.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A thumbnail: which file, in which state, at which size.
struct TwThumbKey {
    std::string path;             // UTF-8
    std::int64_t modified = 0;    // file modification time
    int size = 0;                 // longer side in pixels
    bool exists = false;          // false: no readable file at path
    bool operator==(const TwThumbKey&) const = default;
};

struct TwThumbKeyHash {
    std::size_t operator()(const TwThumbKey& key) const;
};

struct TwThumbPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width × height × 3; empty when the file cannot be read
};

// The key of a file now: its modification time, or not existing.
TwThumbKey TwMakeThumbKey(const std::filesystem::path& path, int size);
// The decode itself (any thread): the photo fitted into size × size.
TwThumbPixels TwDecodeThumbnail(const std::filesystem::path& path, int size);

class TwThumbnailLoader {
public:
    // Called on a worker thread for each finished decode.
    using Done = std::function<void(const TwThumbKey&, std::shared_ptr<const TwThumbPixels>)>;

    TwThumbnailLoader(unsigned threads, Done done);
    ~TwThumbnailLoader();  // waits for the decodes in progress
    TwThumbnailLoader(const TwThumbnailLoader&) = delete;
    TwThumbnailLoader& operator=(const TwThumbnailLoader&) = delete;

    // Replaces the waiting requests; keys already being decoded are skipped.
    void want(const std::vector<TwThumbKey>& keys);

private:
    void run();

    Done m_done;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<TwThumbKey> m_waiting;
    std::vector<TwThumbKey> m_inProgress;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
