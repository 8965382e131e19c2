// The deterministic Voronoi routine behind pointillize and crystallize: one
// seed per square grid cell of the given spacing, jittered by an integer
// hash of the cell, so the same image always gives the same cells. For each
// pixel it finds the nearest seed among the 3×3 neighbouring cells.
#pragma once

#include <vector>

struct TwVoronoiSite {
    int seedX;        // seed position clamped into the image
    int seedY;
    double squaredDistance;  // from the pixel to the seed, in pixels²
};

class TwVoronoiGrid {
public:
    TwVoronoiGrid(int width, int height, double spacing);

    // Calls visit(x, y, site) for every pixel of the rows [firstRow, endRow).
    // Rows are independent, so bands of rows may run on several threads.
    template <typename Visit>
    void forEachPixel(int firstRow, int endRow, const Visit& visit) const;

private:
    int m_width;
    int m_height;
    double m_spacing;
    int m_cols;
    std::vector<double> m_seedX;
    std::vector<double> m_seedY;
};

template <typename Visit>
void TwVoronoiGrid::forEachPixel(int firstRow, int endRow, const Visit& visit) const {
    for (int y = firstRow; y < endRow; ++y) {
        const int gy = static_cast<int>(y / m_spacing);  // y, spacing >= 0: truncation is floor
        for (int x = 0; x < m_width; ++x) {
            const int gx = static_cast<int>(x / m_spacing);
            double best = 1.0e300;
            double bestX = x, bestY = y;
            for (int r = gy; r <= gy + 2; ++r) {
                const std::size_t row = static_cast<std::size_t>(r) * m_cols;
                for (int c = gx; c <= gx + 2; ++c) {
                    const std::size_t i = row + c;
                    const double dx = m_seedX[i] - x, dy = m_seedY[i] - y;
                    const double d = dx * dx + dy * dy;
                    if (d < best) { best = d; bestX = m_seedX[i]; bestY = m_seedY[i]; }
                }
            }
            const int sx = static_cast<int>(bestX), sy = static_cast<int>(bestY);
            visit(x, y, TwVoronoiSite{sx < 0 ? 0 : (sx >= m_width ? m_width - 1 : sx),
                                      sy < 0 ? 0 : (sy >= m_height ? m_height - 1 : sy), best});
        }
    }
}
