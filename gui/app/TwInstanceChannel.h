// One running window per data folder. The first program to start listens
// on a local socket named after the data folder (in the user's runtime
// folder); a second start finds it, asks it to come to the front and ends.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

class TwInstanceChannel {
public:
    explicit TwInstanceChannel(const std::filesystem::path& dataFolder);
    ~TwInstanceChannel();
    TwInstanceChannel(const TwInstanceChannel&) = delete;
    TwInstanceChannel& operator=(const TwInstanceChannel&) = delete;

    // True when another program already runs on this data folder; it has
    // been asked to raise its window.
    bool raiseRunningInstance();
    // Starts listening; onRaise runs on a worker thread (hand it to the main
    // loop). False when the socket cannot be made (single instance is then
    // not enforced, the program still runs).
    bool listen(std::function<void()> onRaise);
    const std::string& socketPath() const { return m_path; }

private:
    void run();

    std::string m_path;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::function<void()> m_onRaise;
    std::thread m_thread;
};
