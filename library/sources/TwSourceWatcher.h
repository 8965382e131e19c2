// Follows the photo sources on disk: GIO file monitors on the folders and
// catalogue files the last read of each source named, with changes gathered
// until the sources have been quiet for a moment, then one call with the
// sources that changed.
//
// The monitors live on a small thread of their own that runs a GLib main
// context. Both executables run a wx event loop on the main thread, but only
// the GUI's (wxGTK) dispatches GLib sources; wxBase's console loop on Linux
// polls its own descriptors with epoll and never runs GLib's main context.
// A private context on its own thread works the same under both and keeps
// the main thread free; the changes go to the main thread through the
// handler (the controller posts them on the notification bus).
#pragma once

#include "TwPhotoSource.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TwSourceWatchState;

class TwSourceWatcher {
public:
    using ChangedHandler = std::function<void(std::vector<TwPhotoSourceKind> changed)>;

    // changed runs on the watcher's thread, at most once per quiet period.
    explicit TwSourceWatcher(ChangedHandler changed, std::chrono::milliseconds quiet = std::chrono::milliseconds(500));
    ~TwSourceWatcher();  // stops the monitors; no call of the handler after it returns
    TwSourceWatcher(const TwSourceWatcher&) = delete;
    TwSourceWatcher& operator=(const TwSourceWatcher&) = delete;

    // Replaces what is watched for one source: folders by their entries
    // (photos and folders coming, going, renamed), files by their content.
    // Files whose folder does not exist are not watched. readAt: when the
    // read that named them began; a path watched anew that changed since
    // then (before its monitor was there) counts as a change. Paths still
    // watched keep their monitors, so nothing between two reads is missed.
    void watch(TwPhotoSourceKind kind, std::vector<std::filesystem::path> folders,
               std::vector<std::filesystem::path> files, std::filesystem::file_time_type readAt);

private:
    std::unique_ptr<TwSourceWatchState> m_state;  // used on the watcher's thread
    std::thread m_thread;
};
