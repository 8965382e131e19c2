// TwQueueSnapshot: the counts of the engine's jobs by state, with the bytes
// and speeds of the running uploads and downloads, for a progress display
// that asks often. A caller may ask for a fresh count only when the last
// one is older than 200 ms.
#pragma once

#include "TwQueueInfo.h"
#include "TwTransferJob.h"

#include <cstdint>
#include <map>

class TwQueueSnapshot {
public:
    // False when `onlyIfStale` and the last count is recent: `info` is left
    // as it is then.
    bool Take(const std::map<unsigned long, TwTransferJob*>& jobs, TwQueueInfo* info, bool onlyIfStale);

private:
    int64_t m_lastMs = 0;
};
