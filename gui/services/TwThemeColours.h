// The few colours the windows pick themselves (an error's red, the marks on
// the photo grid's dark backdrop), chosen against what they are drawn on so
// they stay readable under light, dark and high-contrast themes.
#pragma once

#include <wx/colour.h>

#include <initializer_list>

// The first candidate with at least the minimum contrast on the background
// (kTwTextContrast for text, kTwMarkContrast for rings and lines); black or
// white, whichever reads better, when none has.
wxColour TwReadableColour(const wxColour& background, std::initializer_list<wxColour> candidates, double minimum);

// GNOME's error red for light or for dark backgrounds.
wxColour TwErrorTextColour(const wxColour& background);
