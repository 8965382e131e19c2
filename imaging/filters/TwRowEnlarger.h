// Enlarges a small 8-bit RGBA image held in memory one output row at a time,
// with exactly the pixels libvips' linear resize gives when it enlarges in
// both directions: output pixel x samples source position x / scale - 0.5
// (stepped along the row as libvips does, on the source with a one-pixel
// repeated edge), bilinear weights in 1/4096ths,
// edges repeated. Far cheaper than a resize per strip, and the enlarged
// image is never held whole. Used for the overlays of the blend chain.
#pragma once

#include <vips/vips8>

#include <cstdint>
#include <vector>

class TwRowEnlarger {
public:
    // True when rgba (4 bands, 8 bits) is small and width × height is
    // larger in both directions.
    static bool suits(const vips::VImage& rgba, int width, int height);
    // Reads the pixels of rgba; throws vips::VError.
    TwRowEnlarger(const vips::VImage& rgba, int width, int height);

    // Writes the width × 4 bytes of output row y.
    void row(int y, std::uint8_t* out) const;

private:
    struct Tap {
        int first;   // source index, clamped
        int second;  // the next one, clamped
        int weight;  // of second, in 1/4096ths
    };
    static Tap tap(double position, int sourceLength);

    int m_sourceWidth;
    int m_sourceHeight;
    double m_rowStep;
    std::vector<std::uint8_t> m_pixels;
    std::vector<Tap> m_columns;
};
