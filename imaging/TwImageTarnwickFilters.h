// The one-click overlay effects of the editable image: 25 years, 75 years,
// 50 years, toy camera and lomography. At most one is enabled; enabling one
// disables the others and loads its overlays into the layer slots, disabling
// it releases them. The decoded overlays themselves are cached per process.
#pragma once

#include "TwImageAdvancedFilters.h"
#include "TwOverlayEffects.h"

#include <array>
#include <optional>

class TwImageTarnwickFilters : public TwImageAdvancedFilters {
public:
    TwImageTarnwickFilters() = default;

    void enableEffect25Years() { enableEffect(TwOverlayEffect::Years25); }
    void disableEffect25Years() { disableEffect(TwOverlayEffect::Years25); }
    bool get25YearsEnabled() const { return effect25YearsEnabled; }
    void enableEffect75Years() { enableEffect(TwOverlayEffect::Years75); }
    void disableEffect75Years() { disableEffect(TwOverlayEffect::Years75); }
    bool get75YearsEnabled() const { return effect75YearsEnabled; }
    void enableEffect50Years() { enableEffect(TwOverlayEffect::Years50); }
    void disableEffect50Years() { disableEffect(TwOverlayEffect::Years50); }
    bool get50YearsEnabled() const { return effect50YearsEnabled; }
    void enableEffectToyCamera() { enableEffect(TwOverlayEffect::ToyCamera); }
    void disableEffectToyCamera() { disableEffect(TwOverlayEffect::ToyCamera); }
    bool getToyCameraEnabled() const { return effectToyCameraEnabled; }
    void enableEffectLomography() { enableEffect(TwOverlayEffect::Lomography); }
    void disableEffectLomography() { disableEffect(TwOverlayEffect::Lomography); }
    bool getLomographyEnabled() const { return effectLomographyEnabled; }

    void enableEffect(TwOverlayEffect effect);
    void disableEffect(TwOverlayEffect effect);
    bool isEffectEnabled(TwOverlayEffect effect) const;
    // In this order: 75 years, 25 years, 50 years, toy camera, lomography.
    void disableAllEffects();
    std::optional<TwOverlayEffect> enabledEffect() const;
    // How many times overlays were loaded (each enable that changed state).
    int overlayLoadCount() const { return m_overlayLoads; }
    const TwPlatformImage& effectLayerImage(int slot) const { return effectLayerImages.at(slot); }

    // The image brought to size (stretched), then the effect's blends.
    TwPlatformImage renderEffect25Years(const TwPlatformImage& image, TwSize size);
    TwPlatformImage renderEffect75Years(const TwPlatformImage& image, TwSize size);
    TwPlatformImage renderEffect50Years(const TwPlatformImage& image, TwSize size);
    TwPlatformImage renderEffectToyCamera(const TwPlatformImage& image, TwSize size);
    TwPlatformImage renderEffectLomography(const TwPlatformImage& image, TwSize size);

    void resetAllFiltersToDefaults() override;
    // The stylised render, then the enabled overlay effect at the same size.
    TwPlatformImage getResultImage(TwSize size, bool aspect) override;

protected:
    std::array<TwPlatformImage, 5> effectLayerImages;  // effectLayerImage1 to effectLayerImage5
    bool effect25YearsEnabled = false;
    bool effect75YearsEnabled = false;
    bool effect50YearsEnabled = false;
    bool effectToyCameraEnabled = false;
    bool effectLomographyEnabled = false;

private:
    bool& flag(TwOverlayEffect effect);
    TwPlatformImage renderEffect(TwOverlayEffect effect, const TwPlatformImage& image) const;
    int m_overlayLoads = 0;
};
