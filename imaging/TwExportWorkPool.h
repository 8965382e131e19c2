// A small fixed pool of worker threads for the image writer: the caller
// hands out one task at a time and waits for a free worker first, so at
// most `threads` tasks run at once and tasks start in the order given.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TwExportWorkPool {
public:
    explicit TwExportWorkPool(unsigned threads);
    ~TwExportWorkPool();  // finishes every task handed out, then joins
    TwExportWorkPool(const TwExportWorkPool&) = delete;
    TwExportWorkPool& operator=(const TwExportWorkPool&) = delete;

    void waitForFreeWorker();
    void submit(std::function<void()> task);
    void waitAll();

private:
    void run();

    const std::size_t m_threads;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    std::size_t m_busy = 0;  // queued or running
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
