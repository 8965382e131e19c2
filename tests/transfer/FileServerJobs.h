// Runs engine jobs against the real file servers of tests/support and
// records every state report, also those of the file jobs a folder job
// queues (they inherit its callback).
#pragma once

#include "FileServers.h"
#include "TestSupport.h"
#include "TwTransferEngine.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

// Copies what a report showed at the moment it was made, so the entry stays readable after the
// job's record is freed.
struct JobReport {
    unsigned long number;
    int taskType;
    TwJobState state;
    std::string remoteName;
};

class ReportLog {
public:
    // callbackData is the ReportLog itself. A report whose job GetMsgByNumber does not find is
    // dropped. The entry is appended under the lock and waiters are notified after the lock is
    // released.
    static void OnReport(unsigned long number, void* data) {
        auto* log = static_cast<ReportLog*>(data);
        TwTransferJob* job = log->m_engine->GetMsgByNumber(number);
        if (!job) return;
        {
            std::lock_guard<std::mutex> guard(log->m_lock);
            log->m_reports.push_back({number, job->taskType, job->getState(), std::string(job->remoteName.utf8_str())});
        }
        log->m_changed.notify_all();
    }
    explicit ReportLog(TwTransferEngine& engine) : m_engine(&engine) {}

    // Final states of jobs of `taskType` so far.
    std::vector<JobReport> Finished(int taskType) {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<JobReport> out;
        for (const JobReport& report : m_reports) {
            if (report.taskType == taskType && IsFinalState(report.state)) out.push_back(report);
        }
        return out;
    }
    // Counts reports, not distinct jobs, so a job that reports two different final states counts
    // twice. Returns false if count is not reached within limit.
    bool WaitFinished(int taskType, size_t count, std::chrono::seconds limit = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, limit, [&] {
            size_t seen = 0;
            for (const JobReport& report : m_reports) seen += report.taskType == taskType && IsFinalState(report.state);
            return seen >= count;
        });
    }
    // Drops only consecutive equal states. For example, STARTED, PROGRESS, PROGRESS, DONE becomes
    // STARTED, PROGRESS, DONE.
    std::vector<TwJobState> States(unsigned long number) {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<TwJobState> out;
        for (const JobReport& report : m_reports) {
            if (report.number == number && (out.empty() || out.back() != report.state)) out.push_back(report.state);
        }
        return out;
    }
    // Returns one number per report in arrival order, duplicates included.
    std::vector<unsigned long> Numbers() {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<unsigned long> out;
        for (const JobReport& report : m_reports) out.push_back(report.number);
        return out;
    }

private:
    TwTransferEngine* m_engine;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<JobReport> m_reports;
};

// Frees the records of the jobs `log` saw once no worker runs any job.
inline void CleanUpJobs(TwTransferEngine& engine, ReportLog& log) {
    // The result of runUntil is not checked, so cleanup goes ahead after at most 10 s.
    testing_support::runUntil([&] { return engine.GetActiveJobCount() == 0; }, std::chrono::seconds(10));
    for (const unsigned long number : log.Numbers()) engine.SafeCleanUp(number, false, false);
}

// The same seed gives the same bytes. Each byte is the low 8 bits of one generator output.
inline std::string RandomBytes(size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    return bytes;
}

inline wxString Str(const std::filesystem::path& path) { return wxString::FromUTF8(path.string()); }
