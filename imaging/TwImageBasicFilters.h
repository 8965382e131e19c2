// Tonal adjustments of the editable image: colour controls, hue, exposure,
// noise reduction, luminance sharpening, gamma and box blur. Each setter
// accepts a value only inside its range (TwImageSettingLimits.h) and hands
// it to its filter at once; a value outside is ignored.
#pragma once

#include "filters/TwBoxBlurFilter.h"
#include "filters/TwColorControlsFilter.h"
#include "filters/TwExposureAdjustFilter.h"
#include "filters/TwGammaAdjustFilter.h"
#include "filters/TwHueAdjustFilter.h"
#include "filters/TwNoiseReductionFilter.h"
#include "filters/TwSharpenLuminanceFilter.h"
#include "TwImageSettingLimits.h"
#include "TwImageSource.h"

class TwImageBasicFilters : public TwImageSource {
public:
    TwImageBasicFilters();

    void setSaturation(float value);
    float getSaturation() const { return saturation; }
    void setBrightness(float value);
    float getBrightness() const { return brightness; }
    void setContrast(float value);
    float getContrast() const { return contrast; }
    void setExposure(float value);
    float getExposure() const { return exposure; }
    void setHue(float value);
    float getHue() const { return hue; }
    void setNoiseReductionLevel(float value);
    float getNoiseReductionLevel() const { return noiseReductionLevel; }
    void setNoiseReductionSharpness(float value);
    float getNoiseReductionSharpness() const { return noiseReductionSharpness; }
    void setSharpeness(float value);
    float getSharpeness() const { return sharpness; }
    void setGamma(float value);
    float getGamma() const { return gamma; }
    void setBlur(float value);
    float getBlur() const { return blur; }

    void setDefaultsForTwImageBasicFilters();
    void resetAllFiltersToDefaults() override;

    // Scaled source, then noise reduction, gamma, sharpening, box blur,
    // exposure, colour controls and hue, each only when its setting differs.
    TwPlatformImage getResultImage(TwSize size, bool aspect) override;

protected:
    TwColorControlsFilter colorFilter;
    TwHueAdjustFilter hueFilter;
    TwExposureAdjustFilter exposureFilter;
    TwBoxBlurFilter blurFilter;
    TwNoiseReductionFilter noiseReductionFilter;
    TwSharpenLuminanceFilter sharpenLuminanceFilter;
    TwGammaAdjustFilter gammaAdjustFilter;

    float saturation;
    float brightness;
    float contrast;
    float exposure;
    float hue;
    float noiseReductionSharpness;
    float noiseReductionLevel;
    float sharpness;
    float gamma;
    float blur;
};
