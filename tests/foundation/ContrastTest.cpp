// WCAG contrast ratios against values published with the guideline and
// the pairs the window's colours are picked from.
#include "TwContrast.h"

#include <gtest/gtest.h>

TEST(ContrastTest, RatiosMatchTheGuideline) {
    struct Case {
        TwRgb a, b;
        double ratio;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 0}, {255, 255, 255}, 21.0, "the largest"},
        {{255, 255, 255}, {0, 0, 0}, 21.0, "either order"},
        {{0x77, 0x77, 0x77}, {255, 255, 255}, 4.48, "the classic grey that just misses AA"},
        {{0x76, 0x76, 0x76}, {255, 255, 255}, 4.54, "the first grey that passes"},
        {{0x3a, 0x3a, 0x3a}, {0x3a, 0x3a, 0x3a}, 1.0, "the same colour"},
        {{255, 0, 0}, {255, 255, 255}, 4.0, "pure red: the green channel weighs most"},
    };
    for (const Case& c : cases) EXPECT_NEAR(TwContrastRatio(c.a, c.b), c.ratio, 0.01) << c.why;
}
