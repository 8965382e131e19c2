/*
 * Hands out decimal identifiers from a process-wide atomic counter starting at zero.
 */
#include "TwRunIds.h"

#include <atomic>
#include <cstdint>

namespace {
std::atomic<std::uint32_t> g_uidCounter{0};
}

wxString getNewUID() { return wxString::Format("%u", g_uidCounter.fetch_add(1)); }

