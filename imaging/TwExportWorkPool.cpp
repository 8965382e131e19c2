/*
 * Runs tasks on a fixed set of threads that share one queue, one mutex and one condition variable.
 * m_busy counts tasks queued or running, so waitForFreeWorker blocks while it equals the thread
 * count and waitAll blocks while it is above zero.
 */
#include "TwExportWorkPool.h"

#include <algorithm>

// A request for 0 threads still creates one.
TwExportWorkPool::TwExportWorkPool(unsigned threads) : m_threads(std::max(1u, threads)) {
    for (std::size_t i = 0; i < m_threads; ++i) m_workers.emplace_back([this] { run(); });
}

TwExportWorkPool::~TwExportWorkPool() {
    // Waiting first drains the queue, because a worker that sees m_stopping returns as soon as the
    // queue is empty.
    waitAll();
    {
        const std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers) worker.join();
}

void TwExportWorkPool::waitForFreeWorker() {
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return m_busy < m_threads; });
}

void TwExportWorkPool::submit(std::function<void()> task) {
    {
        const std::lock_guard guard(m_lock);
        m_tasks.push_back(std::move(task));
        ++m_busy;
    }
    m_changed.notify_all();
}

void TwExportWorkPool::waitAll() {
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return m_busy == 0; });
}

void TwExportWorkPool::run() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock guard(m_lock);
            m_changed.wait(guard, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty()) return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        {
            const std::lock_guard guard(m_lock);
            --m_busy;
        }
        m_changed.notify_all();
    }
}
