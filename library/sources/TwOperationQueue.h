// A small operation queue: operations run on a fixed number of background
// threads, may run at the same time, and see a cancel flag between their
// steps. When the last queued operation ends, the finished handler runs
// on that operation's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TwOperationQueue {
public:
    using Operation = std::function<void(const std::function<bool()>& cancelled)>;

    explicit TwOperationQueue(std::size_t maxConcurrentOperations = 2);
    ~TwOperationQueue();  // cancels what is queued or running and waits for it
    TwOperationQueue(const TwOperationQueue&) = delete;
    TwOperationQueue& operator=(const TwOperationQueue&) = delete;

    // Called, when set, each time the queue runs empty.
    void setFinishedHandler(std::function<void()> handler);
    // Queued together, so the queue cannot run empty between them.
    void addOperations(std::vector<Operation> operations);
    // True while an operation is queued or running.
    bool isBusy() const;
    // Running operations see the flag; queued ones are dropped.
    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();

private:
    void work();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Operation> m_queued;
    std::size_t m_running = 0;
    bool m_cancelled = false;   // for the operations of the current run
    bool m_stopping = false;
    std::function<void()> m_finished;
    std::vector<std::thread> m_threads;
};
