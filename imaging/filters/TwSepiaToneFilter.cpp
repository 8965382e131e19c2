/*
 * Blends the identity matrix toward the sepia matrix by inputIntensity and applies the mix with
 * recomb.
 */
#include "TwSepiaToneFilter.h"

#include "TwFilterMath.h"

vips::VImage TwSepiaToneFilter::process(const vips::VImage& input) const {
    constexpr TwColorMatrix sepia{0.393, 0.769, 0.189, 0.349, 0.686, 0.168, 0.272, 0.534, 0.131};
    return TwApplyColorMatrix(input, TwMixMatrices(kTwIdentityMatrix, sepia, inputIntensity));
}
