/*
 * Runs a single blend as a one-step TwBlendChain over the background.
 */
#include "TwBlendFilter.h"

#include "TwBlendChain.h"

TwPlatformImage TwBlendFilter::outputImage(const TwPlatformImage& background, const TwPlatformImage& image) const {
    return TwBlendChain(background, {TwBlendStep{m_mode, image}});
}
