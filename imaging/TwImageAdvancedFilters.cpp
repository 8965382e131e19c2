/*
 * Extends the tonal chain with stylising steps. Each setter stores a value only when it is in
 * range and mirrors it into its filter object, so the render reads the filter parameters while the
 * getters read the plain fields. getResultImage runs the basic chain, then sepia, then every set
 * pixel kernel in one pass, then glass. It skips each step whose setting is at its default.
 */
#include "TwImageAdvancedFilters.h"

#include "platform/TwResourceImages.h"

#include <vector>

TwImageAdvancedFilters::TwImageAdvancedFilters() { setDefaultsForTwImageAdvancedFilters(); }

// The texture is fetched from the process-wide cache the first time the
// glass filter is needed, so images without glass never decode it.
const TwPlatformImage& TwImageAdvancedFilters::texture() {
    if (!m_textureFetched) {
        glassTexture = TwLoadResourceImage("smoothtexturebig", "tiff");
        glassDistortionFilter.inputTexture = glassTexture;
        m_textureFetched = true;
    }
    return glassTexture;
}

void TwImageAdvancedFilters::setSepia(float value) {
    // An out-of-range value is dropped without any trace: both the stored setting and the filter
    // parameter keep their previous values. The other setters behave the same way.
    if (!TwSettingInRange(value, SEPIA_MIN, SEPIA_MAX)) return;
    sepia = value;
    sepiaToneFilter.inputIntensity = value;
}

void TwImageAdvancedFilters::setPixelate(float value) {
    if (!TwSettingInRange(value, PIXELATE_MIN, PIXELATE_MAX)) return;
    pixelate = value;
    pixellateFilter.inputScale = value;
}

void TwImageAdvancedFilters::setPointillize(float value) {
    if (!TwSettingInRange(value, POINTILLIZE_RADIUS_MIN, POINTILLIZE_RADIUS_MAX)) return;
    pointillizeRadius = value;
    pointillizeFilter.inputRadius = value;
}

void TwImageAdvancedFilters::setEdgeWork(float value) {
    if (!TwSettingInRange(value, EDGEWORKRADIUS_MIN, EDGEWORKRADIUS_MAX)) return;
    edgeWorkRadius = value;
    edgeWorkFilter.inputRadius = value;
}

void TwImageAdvancedFilters::setCrystalize(float value) {
    if (!TwSettingInRange(value, CRYSTALISE_MIN, CRYSTALISE_MAX)) return;
    crystalise = value;
    crystallizeFilter.inputRadius = value;
}

void TwImageAdvancedFilters::setGlass(float value) {
    if (!TwSettingInRange(value, GLASS_MIN, GLASS_MAX)) return;
    glass = value;
    glassDistortionFilter.inputScale = value;
}

void TwImageAdvancedFilters::setPosturize(float value) {
    if (!TwSettingInRange(value, POSTERIZE_MIN, POSTERIZE_MAX)) return;
    posterize = value;
    posterizeFilter.inputLevels = value;
}

void TwImageAdvancedFilters::setDefaultsForTwImageAdvancedFilters() {
    // Resets each filter object's own parameters first and then the mirrored fields, so the two
    // stay equal. Comic is switched off.
    for (TwFilter* filter : std::initializer_list<TwFilter*>{&sepiaToneFilter, &pixellateFilter, &pointillizeFilter,
                                                             &edgeWorkFilter, &crystallizeFilter,
                                                             &glassDistortionFilter, &comicEffectFilter,
                                                             &posterizeFilter})
        filter->setDefaults();
    sepia = SEPIA_DEFAULT;
    pixelate = PIXELATE_DEFAULT;
    pointillizeRadius = POINTILLIZE_RADIUS_DEFAULT;
    edgeWorkRadius = EDGEWORKRADIUS_DEFAULT;
    crystalise = CRYSTALISE_DEFAULT;
    glass = GLASS_DEFAULT;
    posterize = POSTERIZE_DEFAULT;
    doComic = false;
}

void TwImageAdvancedFilters::resetAllFiltersToDefaults() {
    // The base chain resets first, then this class's filters.
    TwImageBasicFilters::resetAllFiltersToDefaults();
    setDefaultsForTwImageAdvancedFilters();
}

TwPlatformImage TwImageAdvancedFilters::getResultImage(TwSize size, bool aspect) {
    TwPlatformImage image = TwImageBasicFilters::getResultImage(size, aspect);
    // A failed tonal render stops here instead of passing an empty image to the filters.
    if (image.isNone()) return {};
    if (TwSettingDiffers(sepia, SEPIA_DEFAULT)) image = sepiaToneFilter.outputImage(image);
    // Pixellate to comic are pixel kernels (posterize can be one): they run
    // in order on one in-memory copy of the render-size image.
    std::vector<const TwPixelKernelFilter*> kernels;
    if (TwSettingDiffers(pixelate, PIXELATE_DEFAULT)) kernels.push_back(&pixellateFilter);
    if (TwSettingDiffers(pointillizeRadius, POINTILLIZE_RADIUS_DEFAULT)) kernels.push_back(&pointillizeFilter);
    if (TwSettingDiffers(crystalise, CRYSTALISE_DEFAULT)) kernels.push_back(&crystallizeFilter);
    if (TwSettingDiffers(posterize, POSTERIZE_DEFAULT)) kernels.push_back(&posterizeFilter);
    if (TwSettingDiffers(edgeWorkRadius, EDGEWORKRADIUS_DEFAULT)) kernels.push_back(&edgeWorkFilter);
    if (doComic) kernels.push_back(&comicEffectFilter);
    // A lone posterize runs through its own outputImage. With two or more kernels, posterize joins
    // the list and TwApplyPixelKernels runs them in the order they were pushed. For example, with
    // pixellate and posterize both set, pixellate runs first, then posterize.
    if (kernels.size() == 1 && kernels.front() == &posterizeFilter) image = posterizeFilter.outputImage(image);
    else if (!kernels.empty()) image = TwApplyPixelKernels(image, kernels);
    if (image.isNone()) return {};
    if (TwSettingDiffers(glass, GLASS_DEFAULT)) {
        // Fetching the texture first makes sure the glass filter has its input texture on the
        // first glass render.
        texture();
        image = glassDistortionFilter.outputImage(image);
    }
    return image;
}
