#include "TwVipsRuntime.h"

#include <vips/vips.h>

#include <mutex>

namespace {

// Loaders for the photo formats we accept; everything else (PDF, SVG, raw
// matrices, FITS, ...) stays blocked so a renamed file cannot reach them.
constexpr const char* kAllowedLoaders[] = {
    "VipsForeignLoadJpeg", "VipsForeignLoadPng",  "VipsForeignLoadTiff",
    "VipsForeignLoadNsgif", "VipsForeignLoadWebp", "VipsForeignLoadHeif",
};

bool startVips() {
    if (VIPS_INIT("folioset") != 0) return false;
    vips_cache_set_max(0);
    vips_block_untrusted_set(TRUE);
    vips_operation_block_set("VipsForeignLoad", TRUE);
    for (const char* loader : kAllowedLoaders) vips_operation_block_set(loader, FALSE);
    return true;
}

}  // namespace

bool TwEnsureVips() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = startVips(); });
    return started;
}
