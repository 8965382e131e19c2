/*
 * Loads effect images by name from the resources' "textures" folder and keeps each result in one
 * process-wide map keyed by "name.type", guarded by one mutex. TwLoadResourceImage checks the
 * name, then returns the cached result or has decodeResource read the file fully, convert it to
 * 8-bit sRGB with four bands and copy the pixels into memory. A failed decode is cached as an
 * empty image too. TwClearResourceImageCache empties the map.
 */
#include "TwResourceImages.h"

#include "TwImageDecoder.h"
#include "TwImagingLog.h"
#include "TwResources.h"
#include "TwSafePaths.h"
#include "TwVipsRuntime.h"

#include <map>
#include <mutex>

using vips::VImage;

namespace {

std::mutex g_lock;
std::map<std::string, TwPlatformImage> g_cache;

TwPlatformImage decodeResource(const std::filesystem::path& path) {
    if (!TwEnsureVips()) return {};
    try {
        // The source first: options made before a call that throws are never freed.
        const vips::VSource source = vips::VSource::new_from_file(path.c_str());
        VImage image = VImage::new_from_source(source, "", VImage::option()->set("fail_on", VIPS_FAIL_ON_TRUNCATED));
        if (!TwWithinPixelLimit(image)) return {};
        if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
            image = image.colourspace(VIPS_INTERPRETATION_sRGB).cast(VIPS_FORMAT_UCHAR);
        // Three bands gain an opaque alpha band (255). Any other band count left after conversion
        // gives none.
        if (image.bands() == 3) image = image.bandjoin_const({255.0});
        if (image.bands() != 4) return {};
        return TwPlatformImage(image.copy_memory());
    } catch (const vips::VError& error) {
        TwLogImagingFailure("cannot read effect resource", error.what());
        return {};
    }
}

}  // namespace

TwPlatformImage TwLoadResourceImage(const std::string& name, const std::string& type) {
    const std::string fileName = name + "." + type;
    if (!TwIsSinglePathComponent(fileName)) return {};
    // The lock is held through the decode. Concurrent callers of the same file wait, and the file
    // is decoded once.
    std::lock_guard<std::mutex> guard(g_lock);
    const auto found = g_cache.find(fileName);
    if (found != g_cache.end()) return found->second;
    TwPlatformImage image = decodeResource(TwResources::path("textures") / fileName);
    g_cache.emplace(fileName, image);
    return image;
}

void TwClearResourceImageCache() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_cache.clear();
}
