/*
 * Adds the overlay effects on top of the stylised render. Five flags record which effect is on,
 * and five layer slots hold that effect's overlay images. enableEffect fills the slots from the
 * effect's recipe, and disableEffect empties them. renderEffect turns the recipe's steps and the
 * loaded slots into one blend chain, and getResultImage runs the base render first and then the
 * enabled effect.
 */
#include "TwImageTarnwickFilters.h"

#include "filters/TwBlendChain.h"
#include "platform/TwResourceImages.h"

#include <string>
#include <vector>

// A writable reference to the effect's flag, used by enableEffect and disableEffect.
bool& TwImageTarnwickFilters::flag(TwOverlayEffect effect) {
    switch (effect) {
    case TwOverlayEffect::Years25: return effect25YearsEnabled;
    case TwOverlayEffect::Years75: return effect75YearsEnabled;
    case TwOverlayEffect::Years50: return effect50YearsEnabled;
    case TwOverlayEffect::ToyCamera: return effectToyCameraEnabled;
    case TwOverlayEffect::Lomography: return effectLomographyEnabled;
    }
    return effect25YearsEnabled;
}

bool TwImageTarnwickFilters::isEffectEnabled(TwOverlayEffect effect) const {
    switch (effect) {
    case TwOverlayEffect::Years25: return effect25YearsEnabled;
    case TwOverlayEffect::Years75: return effect75YearsEnabled;
    case TwOverlayEffect::Years50: return effect50YearsEnabled;
    case TwOverlayEffect::ToyCamera: return effectToyCameraEnabled;
    case TwOverlayEffect::Lomography: return effectLomographyEnabled;
    }
    return false;
}

// Returns the first enabled effect in kTwAllOverlayEffects order, or none.
std::optional<TwOverlayEffect> TwImageTarnwickFilters::enabledEffect() const {
    for (TwOverlayEffect effect : kTwAllOverlayEffects)
        if (isEffectEnabled(effect)) return effect;
    return std::nullopt;
}

void TwImageTarnwickFilters::enableEffect(TwOverlayEffect effect) {
    // When the effect is already on, nothing is reloaded and the load count stays the same.
    if (isEffectEnabled(effect)) return;
    // This clears any other flag and all slots before loading, so slots the new recipe does not
    // fill stay empty.
    disableAllEffects();
    flag(effect) = true;
    const auto& overlays = TwOverlayEffectRecipeFor(effect).overlays;
    // Loads at most five overlays, the slot count; a recipe with fewer leaves the remaining slots
    // empty.
    for (std::size_t slot = 0; slot < overlays.size() && slot < effectLayerImages.size(); ++slot)
        effectLayerImages[slot] = TwLoadResourceImage(std::string(overlays[slot]), "png");
    ++m_overlayLoads;
}

void TwImageTarnwickFilters::disableEffect(TwOverlayEffect effect) {
    if (!isEffectEnabled(effect)) return;
    flag(effect) = false;
    // All slots are emptied, not only the ones this effect filled.
    effectLayerImages.fill(TwPlatformImage());
}

void TwImageTarnwickFilters::disableAllEffects() {
    for (TwOverlayEffect effect : {TwOverlayEffect::Years75, TwOverlayEffect::Years25, TwOverlayEffect::Years50,
                                   TwOverlayEffect::ToyCamera, TwOverlayEffect::Lomography})
        disableEffect(effect);
}

TwPlatformImage TwImageTarnwickFilters::renderEffect(TwOverlayEffect effect, const TwPlatformImage& image) const {
    if (image.isNone()) return {};
    // All steps run in one pass over the pixels; each overlay is stretched
    // to the running image's size as it is read.
    std::vector<TwBlendStep> steps;
    for (const TwOverlayStep& step : TwOverlayEffectRecipeFor(effect).steps) {
        // A negative layer marks a step that needs no overlay image.
        if (step.layer < 0) {
            steps.push_back({step.mode, {}, true});
            continue;
        }
        // at() throws std::out_of_range for a layer index of five or more.
        const TwPlatformImage& layer = effectLayerImages.at(static_cast<std::size_t>(step.layer));
        if (layer.isNone()) continue;  // a missing overlay resource leaves its step out
        steps.push_back({step.mode, layer});
    }
    // With no usable steps, the input comes back unchanged.
    if (steps.empty()) return image;
    return TwBlendChain(image, steps);
}

// Uses whatever overlays the slots hold now, whether or not this effect is enabled; steps whose
// slot is empty drop out.
TwPlatformImage TwImageTarnwickFilters::renderEffect25Years(const TwPlatformImage& image, TwSize size) {
    return renderEffect(TwOverlayEffect::Years25, TwImageUtilities::getScaledImage(image, size, false));
}
TwPlatformImage TwImageTarnwickFilters::renderEffect75Years(const TwPlatformImage& image, TwSize size) {
    return renderEffect(TwOverlayEffect::Years75, TwImageUtilities::getScaledImage(image, size, false));
}
TwPlatformImage TwImageTarnwickFilters::renderEffect50Years(const TwPlatformImage& image, TwSize size) {
    return renderEffect(TwOverlayEffect::Years50, TwImageUtilities::getScaledImage(image, size, false));
}
TwPlatformImage TwImageTarnwickFilters::renderEffectToyCamera(const TwPlatformImage& image, TwSize size) {
    return renderEffect(TwOverlayEffect::ToyCamera, TwImageUtilities::getScaledImage(image, size, false));
}
TwPlatformImage TwImageTarnwickFilters::renderEffectLomography(const TwPlatformImage& image, TwSize size) {
    return renderEffect(TwOverlayEffect::Lomography, TwImageUtilities::getScaledImage(image, size, false));
}

void TwImageTarnwickFilters::resetAllFiltersToDefaults() {
    // Effects are switched off first, then the base class resets its own filters.
    disableAllEffects();
    TwImageAdvancedFilters::resetAllFiltersToDefaults();
}

TwPlatformImage TwImageTarnwickFilters::getResultImage(TwSize size, bool aspect) {
    const TwPlatformImage image = TwImageAdvancedFilters::getResultImage(size, aspect);
    // A failed base render yields none, and no effect is applied.
    if (image.isNone()) return {};
    const auto effect = enabledEffect();
    if (!effect) return image;
    // The overlays are stretched over the render, whatever size it came out at.
    return renderEffect(*effect, image);
}
