#include "TwImageTarnwickFilters.h"

#include "platform/TwResourceImages.h"

#include <string>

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

std::optional<TwOverlayEffect> TwImageTarnwickFilters::enabledEffect() const {
    for (TwOverlayEffect effect : kTwAllOverlayEffects)
        if (isEffectEnabled(effect)) return effect;
    return std::nullopt;
}

void TwImageTarnwickFilters::enableEffect(TwOverlayEffect effect) {
    if (isEffectEnabled(effect)) return;
    disableAllEffects();
    flag(effect) = true;
    const auto& overlays = TwOverlayEffectRecipeFor(effect).overlays;
    for (std::size_t slot = 0; slot < overlays.size() && slot < effectLayerImages.size(); ++slot)
        effectLayerImages[slot] = TwLoadResourceImage(std::string(overlays[slot]), "png");
    ++m_overlayLoads;
}

void TwImageTarnwickFilters::disableEffect(TwOverlayEffect effect) {
    if (!isEffectEnabled(effect)) return;
    flag(effect) = false;
    effectLayerImages.fill(TwPlatformImage());
}

void TwImageTarnwickFilters::disableAllEffects() {
    for (TwOverlayEffect effect : {TwOverlayEffect::Years75, TwOverlayEffect::Years25, TwOverlayEffect::Years50,
                                   TwOverlayEffect::ToyCamera, TwOverlayEffect::Lomography})
        disableEffect(effect);
}

TwPlatformImage TwImageTarnwickFilters::renderEffect(TwOverlayEffect effect, const TwPlatformImage& image) const {
    if (image.isNone()) return {};
    TwPlatformImage running = image;
    for (const TwOverlayStep& step : TwOverlayEffectRecipeFor(effect).steps) {
        TwPlatformImage upper;
        if (step.layer < 0) {
            upper = running;
        } else {
            const TwPlatformImage& layer = effectLayerImages.at(static_cast<std::size_t>(step.layer));
            if (layer.isNone()) continue;  // a missing overlay resource leaves its step out
            upper = layer;  // the blend stretches it to the running image's size
        }
        running = TwBlendFilter(step.mode).outputImage(running, upper);
        if (running.isNone()) return {};
    }
    return running;
}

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
    disableAllEffects();
    TwImageAdvancedFilters::resetAllFiltersToDefaults();
}

TwPlatformImage TwImageTarnwickFilters::getResultImage(TwSize size, bool aspect) {
    const TwPlatformImage image = TwImageAdvancedFilters::getResultImage(size, aspect);
    if (image.isNone()) return {};
    const auto effect = enabledEffect();
    if (!effect) return image;
    // The overlays are stretched over the render, whatever size it came out at.
    return renderEffect(*effect, image);
}
