// WCAG 2 contrast between two colours of 8-bit sRGB components: 1 (none)
// to 21 (black on white). Text wants 4.5 (AA), focus rings and other
// marks 3.
#pragma once

struct TwRgb {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
};

double TwRelativeLuminance(TwRgb colour);
double TwContrastRatio(TwRgb a, TwRgb b);

inline constexpr double kTwTextContrast = 4.5;
inline constexpr double kTwMarkContrast = 3.0;
