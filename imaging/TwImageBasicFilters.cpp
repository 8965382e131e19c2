/*
 * Holds the tonal settings of the editable image and applies them on top of the scaled source.
 * Each setter accepts only values that TwSettingInRange allows and copies the value into the
 * matching filter object. getResultImage then applies each filter whose setting differs from its
 * default, in a fixed order: noise reduction, gamma, sharpen, blur, exposure, colour, hue.
 */
#include "TwImageBasicFilters.h"

TwImageBasicFilters::TwImageBasicFilters() { setDefaultsForTwImageBasicFilters(); }

void TwImageBasicFilters::setSaturation(float value) {
    // Values out of range are ignored, leaving the previous setting and filter parameter in place.
    // Every setter below follows this pattern.
    if (!TwSettingInRange(value, SATURATION_MIN, SATURATION_MAX)) return;
    saturation = value;
    colorFilter.inputSaturation = value;
}

void TwImageBasicFilters::setBrightness(float value) {
    if (!TwSettingInRange(value, BRIGHTNESS_MIN, BRIGHTNESS_MAX)) return;
    brightness = value;
    colorFilter.inputBrightness = value;
}

void TwImageBasicFilters::setContrast(float value) {
    if (!TwSettingInRange(value, CONTRAST_MIN, CONTRAST_MAX)) return;
    contrast = value;
    colorFilter.inputContrast = value;
}

void TwImageBasicFilters::setExposure(float value) {
    if (!TwSettingInRange(value, EXPOSURE_MIN, EXPOSURE_MAX)) return;
    exposure = value;
    exposureFilter.inputEV = value;
}

void TwImageBasicFilters::setHue(float value) {
    if (!TwSettingInRange(value, HUE_MIN, HUE_MAX)) return;
    hue = value;
    hueFilter.inputAngle = value;
}

void TwImageBasicFilters::setNoiseReductionLevel(float value) {
    if (!TwSettingInRange(value, NR_INPUTNOISELEVEL_MIN, NR_INPUTNOISELEVEL_MAX)) return;
    noiseReductionLevel = value;
    noiseReductionFilter.inputNoiseLevel = value;
}

void TwImageBasicFilters::setNoiseReductionSharpness(float value) {
    if (!TwSettingInRange(value, NR_INPUTSHARPNESS_MIN, NR_INPUTSHARPNESS_MAX)) return;
    noiseReductionSharpness = value;
    noiseReductionFilter.inputSharpness = value;
}

void TwImageBasicFilters::setSharpeness(float value) {
    if (!TwSettingInRange(value, SL_INPUTSHARPNESS_MIN, SL_INPUTSHARPNESS_MAX)) return;
    sharpness = value;
    sharpenLuminanceFilter.inputSharpness = value;
}

void TwImageBasicFilters::setGamma(float value) {
    if (!TwSettingInRange(value, GA_INPUTPOWER_MIN, GA_INPUTPOWER_MAX)) return;
    gamma = value;
    gammaAdjustFilter.inputPower = value;
}

void TwImageBasicFilters::setBlur(float value) {
    if (!TwSettingInRange(value, GB_INPUTRADIUS_MIN, GB_INPUTRADIUS_MAX)) return;
    blur = value;
    blurFilter.inputRadius = value;
}

void TwImageBasicFilters::setDefaultsForTwImageBasicFilters() {
    // Every filter object goes back to its own defaults before the fields are reset, so the fields
    // and the filter parameters agree again.
    for (TwFilter* filter : std::initializer_list<TwFilter*>{&colorFilter, &hueFilter, &exposureFilter, &blurFilter,
                                                             &noiseReductionFilter, &sharpenLuminanceFilter,
                                                             &gammaAdjustFilter})
        filter->setDefaults();
    saturation = SATURATION_DEFAULT;
    brightness = BRIGHTNESS_DEFAULT;
    contrast = CONTRAST_DEFAULT;
    exposure = EXPOSURE_DEFAULT;
    hue = HUE_DEFAULT;
    noiseReductionSharpness = NR_INPUTSHARPNESS_DEFAULT;
    noiseReductionLevel = NR_INPUTNOISELEVEL_DEFAULT;
    sharpness = SL_INPUTSHARPNESS_DEFAULT;
    gamma = GA_INPUTPOWER_DEFAULT;
    blur = GB_INPUTRADIUS_DEFAULT;
}

void TwImageBasicFilters::resetAllFiltersToDefaults() {
    // TwImageSource resets first, then the filters of this class.
    TwImageSource::resetAllFiltersToDefaults();
    setDefaultsForTwImageBasicFilters();
}

TwPlatformImage TwImageBasicFilters::getResultImage(TwSize size, bool aspect) {
    // The source's own step produces the image at the requested size, and every filter below works
    // at that size.
    TwPlatformImage image = TwImageSource::getResultImage(size, aspect);
    // A failed scale is a failed render, never a silent full-size result.
    if (image.isNone()) return {};
    // Noise reduction runs only when both its level and its sharpness differ from their defaults.
    // Changing only one of them leaves this step out.
    if (TwSettingDiffers(noiseReductionLevel, NR_INPUTNOISELEVEL_DEFAULT) &&
        TwSettingDiffers(noiseReductionSharpness, NR_INPUTSHARPNESS_DEFAULT))
        image = noiseReductionFilter.outputImage(image);
    if (TwSettingDiffers(gamma, GA_INPUTPOWER_DEFAULT)) image = gammaAdjustFilter.outputImage(image);
    if (TwSettingDiffers(sharpness, SL_INPUTSHARPNESS_DEFAULT)) image = sharpenLuminanceFilter.outputImage(image);
    if (TwSettingDiffers(blur, GB_INPUTRADIUS_DEFAULT)) image = blurFilter.outputImage(image);
    if (TwSettingDiffers(exposure, EXPOSURE_DEFAULT)) image = exposureFilter.outputImage(image);
    // Brightness, saturation and contrast share one colour filter. A change to any of them runs it
    // once, with all three parameters.
    if (TwSettingDiffers(brightness, BRIGHTNESS_DEFAULT) || TwSettingDiffers(saturation, SATURATION_DEFAULT) ||
        TwSettingDiffers(contrast, CONTRAST_DEFAULT))
        image = colorFilter.outputImage(image);
    // Hue runs last, after the colour adjustments.
    if (TwSettingDiffers(hue, HUE_DEFAULT)) image = hueFilter.outputImage(image);
    return image;
}
