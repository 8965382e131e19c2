// A wxImage of a displayable image: its recipe rendered (stretched) at the
// displayable's size. An invalid wxImage when there is nothing to show or
// the render fails.
#pragma once

#include "TwDisplayableImage.h"

#include <wx/image.h>

wxImage TwMakeWxImage(const TwDisplayableImage& image);
wxImage TwMakeWxImage(const TwPlatformImage& image, int width, int height);
