// Range and default of every image setting. A setter accepts a value only
// inside its closed range; the render uses a filter only when its setting
// differs from the default here.
#pragma once

inline constexpr float SATURATION_MIN = 0.0f, SATURATION_MAX = 2.0f, SATURATION_DEFAULT = 1.0f;
inline constexpr float BRIGHTNESS_MIN = -1.0f, BRIGHTNESS_MAX = 1.0f, BRIGHTNESS_DEFAULT = 0.0f;
inline constexpr float CONTRAST_MIN = 0.25f, CONTRAST_MAX = 4.0f, CONTRAST_DEFAULT = 1.0f;
inline constexpr float EXPOSURE_MIN = -3.0f, EXPOSURE_MAX = 3.0f, EXPOSURE_DEFAULT = 0.0f;
inline constexpr float HUE_MIN = -3.14f, HUE_MAX = 3.14f, HUE_DEFAULT = 0.0f;
inline constexpr float NR_INPUTNOISELEVEL_MIN = 0.0f, NR_INPUTNOISELEVEL_MAX = 0.1f, NR_INPUTNOISELEVEL_DEFAULT = 0.0f;
inline constexpr float NR_INPUTSHARPNESS_MIN = 0.0f, NR_INPUTSHARPNESS_MAX = 2.0f, NR_INPUTSHARPNESS_DEFAULT = 0.0f;
inline constexpr float SL_INPUTSHARPNESS_MIN = 0.0f, SL_INPUTSHARPNESS_MAX = 2.0f, SL_INPUTSHARPNESS_DEFAULT = 0.0f;
inline constexpr float GA_INPUTPOWER_MIN = 0.1f, GA_INPUTPOWER_MAX = 3.0f, GA_INPUTPOWER_DEFAULT = 1.0f;
inline constexpr float GB_INPUTRADIUS_MIN = 0.0f, GB_INPUTRADIUS_MAX = 7.0f, GB_INPUTRADIUS_DEFAULT = 0.0f;

inline constexpr float SEPIA_MIN = 0.0f, SEPIA_MAX = 1.0f, SEPIA_DEFAULT = 0.0f;
inline constexpr float PIXELATE_MIN = 1.0f, PIXELATE_MAX = 20.0f, PIXELATE_DEFAULT = 1.0f;
inline constexpr float POINTILLIZE_RADIUS_MIN = 1.0f, POINTILLIZE_RADIUS_MAX = 20.0f, POINTILLIZE_RADIUS_DEFAULT = 1.0f;
inline constexpr float EDGEWORKRADIUS_MIN = 0.0f, EDGEWORKRADIUS_MAX = 2.0f, EDGEWORKRADIUS_DEFAULT = 0.0f;
inline constexpr float CRYSTALISE_MIN = 1.0f, CRYSTALISE_MAX = 20.0f, CRYSTALISE_DEFAULT = 1.0f;
inline constexpr float GLASS_MIN = 0.0f, GLASS_MAX = 500.0f, GLASS_DEFAULT = 0.0f;
inline constexpr float POSTERIZE_MIN = 0.0f, POSTERIZE_MAX = 100.0f, POSTERIZE_DEFAULT = 0.0f;

// Whether value lies in [low, high] (NaN never does).
inline bool TwSettingInRange(float value, float low, float high) { return value >= low && value <= high; }
// Whether a setting differs from its default (NaN always does).
inline bool TwSettingDiffers(float value, float defaultValue) { return !(value == defaultValue); }
