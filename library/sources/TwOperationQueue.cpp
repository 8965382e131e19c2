/*
 * Runs queued operations on a fixed set of worker threads that share one mutex-guarded deque, a
 * running count and a cancel flag. Each worker takes the front operation and runs it with the lock
 * released. When that leaves the queue empty with nothing running, the worker calls the finished
 * handler and then wakes any waiters. A run ends when the queue empties, and the next
 * addOperations after that clears the cancel flag.
 */
#include "TwOperationQueue.h"

TwOperationQueue::TwOperationQueue(std::size_t maxConcurrentOperations) {
    // With zero threads every operation would stay queued forever, so at least one worker is
    // started.
    const std::size_t count = maxConcurrentOperations ? maxConcurrentOperations : 1;
    for (std::size_t i = 0; i < count; ++i) m_threads.emplace_back([this] { work(); });
}

TwOperationQueue::~TwOperationQueue() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        m_cancelled = true;
        m_queued.clear();
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void TwOperationQueue::setFinishedHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_finished = std::move(handler);
}

void TwOperationQueue::addOperations(std::vector<Operation> operations) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only an idle queue clears the flag, so operations added while cancelled ones are still
        // running see it set too.
        if (m_queued.empty() && m_running == 0) m_cancelled = false;  // a new run
        for (Operation& operation : operations) m_queued.push_back(std::move(operation));
    }
    m_wake.notify_all();
}

bool TwOperationQueue::isBusy() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_queued.empty() || m_running > 0;
}

void TwOperationQueue::cancelAllOperations() {
    std::function<void()> finished;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_cancelled = true;
        if (m_queued.empty()) return;
        m_queued.clear();
        // With nothing running, no worker will reach the empty-queue check, so the handler runs
        // here, outside the lock.
        if (m_running == 0) finished = m_finished;
    }
    m_idle.notify_all();
    if (finished) finished();
}

void TwOperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock<std::mutex> guard(m_lock);
    m_idle.wait(guard, [this] { return m_queued.empty() && m_running == 0; });
}

void TwOperationQueue::work() {
    const std::function<bool()> cancelled = [this] {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_cancelled;
    };
    std::unique_lock<std::mutex> guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] { return m_stopping || !m_queued.empty(); });
        if (m_stopping) return;
        Operation operation = std::move(m_queued.front());
        m_queued.pop_front();
        ++m_running;
        guard.unlock();
        operation(cancelled);
        guard.lock();
        --m_running;
        if (m_queued.empty() && m_running == 0) {
            const std::function<void()> finished = m_finished;
            guard.unlock();
            if (finished) finished();
            guard.lock();
            m_idle.notify_all();
        }
    }
}
