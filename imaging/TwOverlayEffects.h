// The five one-click overlay effects as data: the overlay resources each
// one opens (in layer order, type "png") and its blend steps.
#pragma once

#include "filters/TwBlendFilter.h"

#include <array>
#include <string_view>
#include <vector>

enum class TwOverlayEffect { Years25, Years75, Years50, ToyCamera, Lomography };

inline constexpr std::array<TwOverlayEffect, 5> kTwAllOverlayEffects{
    TwOverlayEffect::Years25, TwOverlayEffect::Years75, TwOverlayEffect::Years50, TwOverlayEffect::ToyCamera,
    TwOverlayEffect::Lomography};

struct TwOverlayStep {
    TwBlendMode mode;
    int layer;  // 0-based overlay slot; -1 blends the running image with itself
};

struct TwOverlayEffectRecipe {
    std::vector<std::string_view> overlays;
    std::vector<TwOverlayStep> steps;
};

const TwOverlayEffectRecipe& TwOverlayEffectRecipeFor(TwOverlayEffect effect);
