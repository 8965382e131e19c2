// A snapshot of the engine's jobs (TwTransferEngine::GetInfoQ).
#pragma once

#include <cstdint>

struct TwQueueInfo {
    int queued = 0;
    int active = 0;
    int pausedOrWaiting = 0;
    int finished = 0;
    int ended = 0;  // failed, killed or skipped
    int total = 0;
    double uploadSpeed = 0;
    double downloadSpeed = 0;
    int64_t uploadBytesDone = 0;
    int64_t downloadBytesDone = 0;
    int64_t uploadBytesTotal = 0;
    int64_t downloadBytesTotal = 0;
    bool jobsExist = false;
    int64_t lastRefreshMs = 0;
};
