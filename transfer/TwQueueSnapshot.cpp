/*
 * Builds a TwQueueInfo from the job map, sorting each job by its state into counters and summing
 * the bytes and speed of running uploads and downloads. m_lastMs, shared between calls, throttles
 * refreshes: with onlyIfStale a second call within kFreshForMs leaves the info untouched and
 * returns false.
 */
#include "TwQueueSnapshot.h"

#include <chrono>

namespace {
constexpr int64_t kFreshForMs = 200;

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool IsDownload(const TwTransferJob& job) {
    switch (job.taskType) {
        case TASK_GET:
        case TASK_GETBUF:
        case TASK_GETBUF_2:
        case TASK_GETBUF_3:
            return true;
        case TASK_POST:
            // A POST counts as a download only when it has an attachment in memory or in a file.
            return job.hasFlag(OPT_ATTACHMENT_MEMORY) || job.hasFlag(OPT_ATTACHMENT_FILE);
        default:
            return false;
    }
}

void CountRunning(const TwTransferJob& job, TwQueueInfo& info) {
    // A connection reset counts in the total but in no other counter.
    if (job.taskType == TASK_RESET_CONNECTION) return;
    // A running job that waits for a confirmation counts as paused unless its target is known to
    // be missing.
    if (job.confirm == CONFIRM_ASK && job.targetStatus != 2) {
        ++info.pausedOrWaiting;
        return;
    }
    ++info.active;
    const auto done = static_cast<int64_t>(job.bytesDone);
    const auto total = static_cast<int64_t>(job.bytesTotal);
    if (job.taskType == TASK_PUT || job.taskType == TASK_PUTBUF) {
        info.uploadBytesDone += done;
        info.uploadBytesTotal += total;
        info.uploadSpeed += job.getSpeed();
    } else if (IsDownload(job)) {
        info.downloadBytesDone += done;
        info.downloadBytesTotal += total;
        info.downloadSpeed += job.getSpeed();
    }
}
}  // namespace

bool TwQueueSnapshot::Take(const std::map<unsigned long, TwTransferJob*>& jobs, TwQueueInfo* info, bool onlyIfStale) {
    // With no jobs only jobsExist is reset, and the refresh time is left alone, so the next call
    // with jobs is never throttled by this one.
    if (jobs.empty()) {
        info->jobsExist = false;
        return true;
    }
    const int64_t now = NowMs();
    // Within 200 ms of the last full refresh, the caller's info keeps its earlier values.
    if (onlyIfStale && now - m_lastMs < kFreshForMs) return false;
    m_lastMs = now;
    *info = TwQueueInfo();
    info->jobsExist = true;
    info->lastRefreshMs = now;
    info->total = static_cast<int>(jobs.size());
    for (const auto& [number, job] : jobs) {
        switch (job->getState()) {
            case STATE_QUEUED:
                ++info->queued;
                break;
            case STATE_STARTED:
            case STATE_PROGRESS:
                CountRunning(*job, *info);
                break;
            case STATE_PAUSED:
                ++info->pausedOrWaiting;
                break;
            case STATE_DONE:
                ++info->finished;
                break;
            // Every other state is counted as ended.
            default:
                ++info->ended;
                break;
        }
    }
    return true;
}
