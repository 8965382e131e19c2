#include "TwVipsRuntime.h"

#include "TwTraceLog.h"

#include <vips/vips.h>

#include <mutex>
#include <string>

namespace {

// Loaders for the photo formats we accept; everything else (PDF, SVG, raw
// matrices, FITS, ImageMagick, ...) stays blocked so a renamed file cannot
// reach them. libvips 8.14 marks its JPEG XL loader untrusted because that
// decoder was new then; it is the only reader of JPEG XL we have, so it is
// opened like the others. BMP and camera raw files have decoders of our own (TwImageDecoder.h).
constexpr const char* kAllowedLoaders[] = {
    "VipsForeignLoadJpeg",  "VipsForeignLoadPng",  "VipsForeignLoadTiff", "VipsForeignLoadNsgif",
    "VipsForeignLoadWebp",  "VipsForeignLoadHeif", "VipsForeignLoadJxl",
};

// libvips and GLib print their warnings ("error in tile 0 x 0") on the
// terminal; they belong in the trace log. The caller that got the failure
// tells the user in one line of its own which file was wrong and how.
void toTraceLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    TwTraceLog* log = TwTraceLog::GetInstance();
    if (!log->IsInitialized()) return;
    const TwTraceType kind = (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) ? TS_WARNING : TS_VERBOSE;
    TS_LOG(kind, wxString::FromUTF8(std::string(domain ? domain : "GLib") + ": " + (message ? message : "")));
}

constexpr const char* kRoutedDomains[] = {"VIPS", "GLib", "GLib-GObject", "GModule"};

bool startVips() {
    constexpr auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING |
                                                        G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_DEBUG);
    for (const char* domain : kRoutedDomains) g_log_set_handler(domain, levels, toTraceLog, nullptr);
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
