/*
 * Averages square cells in place, splitting the work by rows of cells so that no cell crosses two
 * threads.
 */
#include "TwPixellateFilter.h"

#include "TwParallelRows.h"

#include <algorithm>
#include <cmath>

void TwPixellateFilter::apply(TwPixelBuffer& pixels) const {
    // The scale is clamped to 1..4096 and rounded; a cell of 1 leaves the image as it is.
    const int cell = static_cast<int>(std::lround(std::clamp(inputScale, 1.0, 4096.0)));
    if (cell <= 1) return;
    // Example: cell 8 and height 20 give 3 cell rows, the last one covering rows 16..19.
    const int cellRows = (pixels.height() + cell - 1) / cell;
    // Each cell row spans width × cell pixels, which TwParallelRows uses to choose the band count.
    TwParallelRows(cellRows, pixels.width() * cell, [&](int firstCellRow, int endCellRow) {
        for (int top = firstCellRow * cell; top < std::min(endCellRow * cell, pixels.height()); top += cell) {
            const int bottom = std::min(top + cell, pixels.height());
            for (int left = 0; left < pixels.width(); left += cell) {
                const int right = std::min(left + cell, pixels.width());
                unsigned long sum[3] = {0, 0, 0};
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        for (int c = 0; c < 3; ++c) sum[c] += pixels.pixel(x, y)[c];
                const unsigned long count = static_cast<unsigned long>(bottom - top) * (right - left);
                std::uint8_t mean[3];
                // Adding count / 2 before dividing rounds halves upward.
                for (int c = 0; c < 3; ++c) mean[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x) std::copy(mean, mean + 3, pixels.pixel(x, y));
            }
        }
    });
}
