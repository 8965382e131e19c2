/*
 * Holds each overlay effect's recipe as static data and returns one by effect: overlay resource
 * names in layer order, plus blend steps whose layer numbers index that list. Toy camera and
 * lomography first hard-light the running image over itself (layer -1); the year effects blend one
 * overlay per step, in order.
 */
#include "TwOverlayEffects.h"

namespace {

using M = TwBlendMode;

// Toy camera blends its second and third overlays with colour and lighten
// although their file names say colour burn and difference; the steps are
// the look users know.
const TwOverlayEffectRecipe kYears25{{"25_1_multiply", "25_2_lighten", "25_3_lighten"},
                                     {{M::Multiply, 0}, {M::Lighten, 1}, {M::Lighten, 2}}};
// Five overlays, one step each in file order; the last is plain source-over.
const TwOverlayEffectRecipe kYears75{
    {"75_1_colorburn", "75_2_color", "75_3_multiply", "75_4_multiply", "75_5_normal"},
    {{M::ColorBurn, 0}, {M::Color, 1}, {M::Multiply, 2}, {M::Multiply, 3}, {M::SourceOver, 4}}};
const TwOverlayEffectRecipe kYears50{
    {"50_1_colorburn", "50_2_color", "50_3_multiply", "50_4_difference", "50_5_multiply"},
    {{M::ColorBurn, 0}, {M::Color, 1}, {M::Multiply, 2}, {M::Difference, 3}, {M::Multiply, 4}}};
// The -1 step uses no overlay, so four steps need only three names; layer numbers still count from
// the first overlay.
const TwOverlayEffectRecipe kToyCamera{{"toy_2_colorburn", "toy_3_colorburn", "toy_4_difference"},
                                       {{M::HardLight, -1}, {M::ColorBurn, 0}, {M::Color, 1}, {M::Lighten, 2}}};
const TwOverlayEffectRecipe kLomography{{"lomo_2_colorburn", "lomo_3_lighten", "lomo_4_difference"},
                                        {{M::HardLight, -1}, {M::ColorBurn, 0}, {M::Lighten, 1}, {M::Difference, 2}}};

}  // namespace

// Returns a reference to namespace-scope data that lives for the whole program.
const TwOverlayEffectRecipe& TwOverlayEffectRecipeFor(TwOverlayEffect effect) {
    switch (effect) {
    case TwOverlayEffect::Years25: return kYears25;
    case TwOverlayEffect::Years75: return kYears75;
    case TwOverlayEffect::Years50: return kYears50;
    case TwOverlayEffect::ToyCamera: return kToyCamera;
    case TwOverlayEffect::Lomography: return kLomography;
    }
    // Reached only for a value outside the five enumerators; it gets the 25-years recipe.
    return kYears25;
}
