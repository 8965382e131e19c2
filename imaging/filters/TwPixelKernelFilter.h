// A filter that is our own pixel kernel rather than a libvips operation: it
// works in place on packed 8-bit RGB pixels in memory. On its own it copies
// the image into memory and back; TwApplyPixelKernels runs several kernels
// in a row on one copy, so a chain pays for the round trip once.
#pragma once

#include "TwFilter.h"
#include "TwImagingLog.h"
#include "TwPixelBuffer.h"

#include <vector>

class TwPixelKernelFilter : public TwFilter {
public:
    // May throw vips::VError.
    virtual void apply(TwPixelBuffer& pixels) const = 0;

protected:
    vips::VImage process(const vips::VImage& input) const override {
        TwPixelBuffer pixels = TwPixelBuffer::fromImage(input);
        apply(pixels);
        return pixels.toImage();
    }
};

// The kernels in the given order on one in-memory copy of input; none when
// input is none or a kernel fails.
inline TwPlatformImage TwApplyPixelKernels(const TwPlatformImage& input,
                                           const std::vector<const TwPixelKernelFilter*>& kernels) {
    if (input.isNone()) return {};
    try {
        TwPixelBuffer pixels = TwPixelBuffer::fromImage(input.vipsImage());
        for (const TwPixelKernelFilter* kernel : kernels) kernel->apply(pixels);
        return TwPlatformImage(pixels.toImage());
    } catch (const vips::VError& error) {
        TwLogImagingFailure("image filter failed", error.what());
        return {};
    }
}
