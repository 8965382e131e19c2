// An RGB colour with components in 0..1, as sites store their colours.
#pragma once

struct TwColor {
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 1.0;

    bool operator==(const TwColor&) const = default;
};
