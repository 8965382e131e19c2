// Inactivity watchdog of the client's jobs. A job's time is remembered only
// when the job is new or its byte count moves, so a job that keeps reporting
// the same count is found stalled once the limit has passed. The clock can be
// replaced, so that a long stall can be checked without waiting for it.
#pragma once

#include <chrono>
#include <functional>
#include <map>

class TwJobWatchdog {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kLimit{30};

    TwJobWatchdog();

    void SetClock(Clock clock);

    // One report of `job` with `bytesDone`. Returns the seconds without
    // activity when the job has been stalled for more than the limit, else 0.
    long Note(unsigned long job, double bytesDone);
    void Forget(unsigned long job) { m_jobs.erase(job); }
    void Clear() { m_jobs.clear(); }

private:
    struct Seen {
        double bytesDone = 0;
        std::chrono::steady_clock::time_point since;
    };

    Clock m_clock;
    std::map<unsigned long, Seen> m_jobs;
};
