// Records the state reports of engine jobs (made on worker threads) and
// waits for their end.
#pragma once

#include "TwTransferEngine.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// Hands out job records numbered from 1, each with its own Slot. Reports pass through the slot
// into Record, and the wait methods block on m_changed until the recorded states match.
class JobWatcher {
public:
    // The number argument is ignored; the slot already identifies the job.
    static void OnReport(unsigned long, void* data) {
        auto* slot = static_cast<Slot*>(data);
        slot->watcher->Record(*slot);
    }

    // A record ready for the engine, reporting to this watcher.
    TwTransferJob* NewJob(int task, TwProtocol protocol, const std::string& url, int server = -1) {
        std::lock_guard<std::mutex> guard(m_lock);
        // Numbers come from this watcher's own counter, not from the engine. Every job gets
        // OPT_PASSIVE and CONFIRM_NONE.
        auto* job = new TwTransferJob(m_nextNumber++, nullptr, OPT_PASSIVE);
        job->taskType = task;
        job->protocol = protocol;
        job->remoteUrl = wxString::FromUTF8(url);
        job->serverId = server;
        job->confirm = CONFIRM_NONE;
        // Each Slot sits behind a unique_ptr, so its address, used as callbackData, survives
        // growth of m_slots.
        m_slots.emplace_back(std::make_unique<Slot>(Slot{this, job, {}}));
        job->callback = &JobWatcher::OnReport;
        job->callbackData = m_slots.back().get();
        return job;
    }

    // Returns a copy of the job's history, or an empty list for a job this watcher did not create.
    std::vector<TwJobState> States(const TwTransferJob* job) {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const auto& slot : m_slots) {
            if (slot->job == job) return slot->states;
        }
        return {};
    }
    // Waits until the job reported a final state.
    bool WaitEnd(const TwTransferJob* job, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, timeout, [&] {
            for (const auto& slot : m_slots) {
                if (slot->job == job && !slot->states.empty() && IsFinalState(slot->states.back())) return true;
            }
            return false;
        });
    }
    // Unlike WaitEnd, succeeds if state appears anywhere in the history, not only as the last
    // entry.
    bool WaitFor(const TwTransferJob* job, TwJobState state, std::chrono::seconds timeout = std::chrono::seconds(30)) {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, timeout, [&] {
            for (const auto& slot : m_slots) {
                if (slot->job != job) continue;
                for (const TwJobState seen : slot->states) {
                    if (seen == state) return true;
                }
            }
            return false;
        });
    }

private:
    struct Slot {
        JobWatcher* watcher;
        // Matched by pointer identity, and read only in Record to take the current state.
        const TwTransferJob* job;
        std::vector<TwJobState> states;
    };
    void Record(Slot& slot) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // The state is read when the report arrives, under the watcher's lock.
            slot.states.push_back(slot.job->getState());
        }
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Slot>> m_slots;
    unsigned long m_nextNumber = 1;
};

// Collapses repeated progress reports into one.
inline std::vector<TwJobState> WithoutRepeats(const std::vector<TwJobState>& states) {
    std::vector<TwJobState> out;
    for (const TwJobState state : states) {
        // Only consecutive PROGRESS entries collapse. For example, PROGRESS, PROGRESS, DONE, DONE
        // becomes PROGRESS, DONE, DONE.
        if (out.empty() || out.back() != state || state != STATE_PROGRESS) out.push_back(state);
    }
    return out;
}
