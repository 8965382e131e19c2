// "CIGlassDistortion": looks at the photo through rippled glass. The luma
// gradient of inputTexture (central differences, in texture pixels) is
// stretched over the photo and each pixel is fetched from
// position + gradient × inputScale × (photo size / texture size),
// through libvips mapim with the index clamped to the photo's extent and
// bilinear interpolation. Without a texture the photo passes unchanged.
// Default scale 200.
#pragma once

#include "TwFilter.h"

class TwGlassDistortionFilter : public TwFilter {
public:
    TwGlassDistortionFilter() { setDefaults(); }
    // The texture is part of the filter's configuration, not its defaults.
    void setDefaults() override { inputScale = 200.0; }

    double inputScale;
    TwPlatformImage inputTexture;

protected:
    vips::VImage process(const vips::VImage& input) const override;
};
