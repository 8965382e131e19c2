/*
 * Reports each job's stall time. Note restarts a job's timer whenever its byte count differs from
 * the last report, and otherwise measures the time since that change.
 */
#include "TwJobWatchdog.h"

TwJobWatchdog::TwJobWatchdog() : m_clock([] { return std::chrono::steady_clock::now(); }) {}

void TwJobWatchdog::SetClock(Clock clock) {
    m_clock = clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); });
    // Times taken from the old clock can't be compared with the new one.
    m_jobs.clear();
}

long TwJobWatchdog::Note(unsigned long job, double bytesDone) {
    const auto now = m_clock();
    const auto found = m_jobs.find(job);
    if (found == m_jobs.end() || found->second.bytesDone != bytesDone) {
        m_jobs[job] = Seen{bytesDone, now};
        return 0;
    }
    const auto idle = std::chrono::duration_cast<std::chrono::seconds>(now - found->second.since);
    // Exactly 30 seconds idle still counts as active.
    return idle > kLimit ? static_cast<long>(idle.count()) : 0;
}
