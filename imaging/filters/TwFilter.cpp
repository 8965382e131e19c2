/*
 * Wraps each subclass's process() so that a none input or a libvips error gives none, and the
 * error is logged.
 */
#include "TwFilter.h"

#include "TwImagingLog.h"

#include <string>

TwPlatformImage TwFilter::outputImage(const TwPlatformImage& input) const {
    if (input.isNone()) return {};
    try {
        return TwPlatformImage(process(input.vipsImage()));
    } catch (const vips::VError& error) {
        TwLogImagingFailure("image filter failed", error.what());
        return {};
    }
}
