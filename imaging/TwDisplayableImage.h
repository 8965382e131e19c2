// A displayable image: a lazy recipe and the size it is shown at. It holds
// no pixels of its own; the recipe is rendered when the image is drawn
// (see gui/TwWxImage.h for the GUI's wxImage of it).
#pragma once

#include "TwPlatformImage.h"

struct TwDisplayableImage {
    TwPlatformImage recipe;
    int width = 0;
    int height = 0;

    bool isEmpty() const { return recipe.isNone() || width < 1 || height < 1; }
};
