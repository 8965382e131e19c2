// A counting semaphore whose waits have a time-out; idle workers wait on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class TwWorkSemaphore {
public:
    void Post() {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_count;
        }
        m_wake.notify_one();
    }

    // True when a post was taken, false after the time-out.
    bool WaitTimeout(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_wake.wait_for(guard, timeout, [this] { return m_count > 0; })) return false;
        --m_count;
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_wake;
    unsigned long m_count = 0;
};
