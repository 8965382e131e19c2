#include "TwBlendChain.h"

#include "TwImagingLog.h"
#include "TwParallelRows.h"
#include "TwPixelBuffer.h"
#include "TwRowEnlarger.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using vips::VImage;

namespace {

constexpr int kStripRows = 32;

VImage withAlpha(const VImage& image) {
    return image.bands() == 4 ? image : image.bandjoin_const({255.0});
}

VImage stretchTo(const VImage& image, int width, int height) {
    if (image.width() == width && image.height() == height) return image;
    const VImage out = image.resize(static_cast<double>(width) / image.width(),
                                    VImage::option()
                                        ->set("vscale", static_cast<double>(height) / image.height())
                                        ->set("kernel", VIPS_KERNEL_LINEAR));
    return out.gravity(VIPS_COMPASS_DIRECTION_NORTH_WEST, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
}

VImage toRgba8(const VImage& image) {
    VImage out = withAlpha(image);
    if (out.format() != VIPS_FORMAT_UCHAR) out = out.rint().cast(VIPS_FORMAT_UCHAR);
    if (out.bands() != 4) throw vips::VError("blend: unexpected overlay layout");
    return out;
}

VImage inSrgb(const VImage& upper) {
    return upper.bands() < 3 ? upper.colourspace(VIPS_INTERPRETATION_sRGB) : upper;
}

// An upper image of one colour all over stays that colour when stretched, so
// its pixel is read once instead of stretching it. Only small images are
// checked: overlays are small, and a check costs a pass over the pixels.
std::optional<std::array<std::uint8_t, 4>> uniformColour(const VImage& upper, const VImage& stretched) {
    constexpr long kMaxCheckedPixels = 1024 * 1024;
    if (static_cast<long>(upper.width()) * upper.height() > kMaxCheckedPixels) return std::nullopt;
    // Every pixel's bytes the same as the first pixel's: one colour.
    size_t size = 0;
    void* pixels = upper.write_to_memory(&size);
    const std::unique_ptr<void, decltype(&g_free)> owner(pixels, &g_free);
    const auto* bytes = static_cast<const std::uint8_t*>(pixels);
    const std::size_t pixelSize = VIPS_IMAGE_SIZEOF_PEL(upper.get_image());
    if (pixelSize == 0 || size % pixelSize != 0) return std::nullopt;
    for (std::size_t offset = pixelSize; offset < size; offset += pixelSize)
        if (std::memcmp(bytes, bytes + offset, pixelSize) != 0) return std::nullopt;
    const std::vector<double> pixel = stretched.getpoint(0, 0);
    std::array<std::uint8_t, 4> colour{};
    for (std::size_t c = 0; c < colour.size(); ++c) colour[c] = static_cast<std::uint8_t>(pixel.at(c));
    return colour;
}

// An upper image as the chain reads it: one colour, rows enlarged from a
// small image in memory, or rows fetched through a region of the stretched
// image (8-bit sRGB with alpha at the background's size).
struct UpperLayer {
    VImage stretched;
    std::optional<std::array<std::uint8_t, 4>> colour;
    std::unique_ptr<const TwRowEnlarger> enlarger;
};

UpperLayer upperLayer(const VImage& upper, int width, int height) {
    const VImage source = inSrgb(upper);
    UpperLayer layer{toRgba8(stretchTo(source, width, height)), std::nullopt, nullptr};
    layer.colour = uniformColour(upper, layer.stretched);
    if (layer.colour) return layer;
    // Enlarging 8-bit RGBA is a linear resize of the 8-bit image itself.
    if (source.format() == VIPS_FORMAT_UCHAR && source.bands() == 4 && TwRowEnlarger::suits(source, width, height))
        layer.enlarger = std::make_unique<const TwRowEnlarger>(source, width, height);
    return layer;
}

// The separable blend functions of composite2 on colours in 0..1; a is the
// upper colour premultiplied by its alpha, b the background.
float separable(TwBlendMode mode, float a, float b) {
    switch (mode) {
    case TwBlendMode::Multiply: return a * b;
    case TwBlendMode::Lighten: return std::max(a, b);
    case TwBlendMode::ColorBurn: return a > 0 ? 1 - std::min(1.0f, (1 - b) / a) : 0;
    case TwBlendMode::Difference: return std::fabs(b - a);
    case TwBlendMode::HardLight: return a <= 0.5f ? 2 * a * b : 1 - 2 * (1 - a) * (1 - b);
    case TwBlendMode::SourceOver:
    case TwBlendMode::Color: break;
    }
    return b;
}

// v / 255 for every 8-bit value, the same floats the division gives.
const std::array<float, 256> kUnit = [] {
    std::array<float, 256> table{};
    for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<float>(v) / 255.0f;
    return table;
}();

// One composite2 step of an opaque background pixel, in place.
void compositeStep(TwBlendMode mode, const std::uint8_t* above, std::uint8_t* pixel) {
    const float alpha = kUnit[above[3]];
    // The result is opaque; the sum is 1 but for float rounding.
    const float resultAlpha = alpha + (1 - alpha);
    const bool unpremultiply = resultAlpha != 0 && resultAlpha != 1;
    for (int c = 0; c < 3; ++c) {
        const float a = kUnit[above[c]] * alpha;
        const float b = kUnit[pixel[c]];
        float v = mode == TwBlendMode::SourceOver ? a + b * (1 - alpha)
                                                   : (1 - alpha) * b + alpha * separable(mode, a, b);
        if (unpremultiply) v /= resultAlpha;
        pixel[c] = static_cast<std::uint8_t>(std::clamp(v * 255.0f, 0.0f, 255.0f));
    }
}

// CIE Lab of an 8-bit sRGB colour, through libvips' own colour functions.
void srgbToLab(const std::uint8_t* rgb, float& L, float& a, float& b) {
    float R, G, B, X, Y, Z;
    vips_col_sRGB2scRGB_8(rgb[0], rgb[1], rgb[2], &R, &G, &B);
    vips_col_scRGB2XYZ(R, G, B, &X, &Y, &Z);
    vips_col_XYZ2Lab(X, Y, Z, &L, &a, &b);
}

// The lightness of below with the a and b of above, back in 8-bit sRGB.
std::array<std::uint8_t, 3> colorMix(const std::uint8_t* below, const std::uint8_t* above) {
    float L, a, b, upperL, upperA, upperB, X, Y, Z, R, G, B;
    srgbToLab(below, L, a, b);
    srgbToLab(above, upperL, upperA, upperB);
    vips_col_Lab2XYZ(L, upperA, upperB, &X, &Y, &Z);
    vips_col_XYZ2scRGB(X, Y, Z, &R, &G, &B);
    int mixed[3], outOfGamut = 0;
    vips_col_scRGB2sRGB_8(R, G, B, &mixed[0], &mixed[1], &mixed[2], &outOfGamut);
    return {static_cast<std::uint8_t>(mixed[0]), static_cast<std::uint8_t>(mixed[1]),
            static_cast<std::uint8_t>(mixed[2])};
}

// Remembers recent colour mixes: renders after the stylising filters and
// overlays of flat colour repeat the same pairs of colours over and over,
// and the Lab round trip is the costly part of the colour blend.
class ColorMixCache {
public:
    std::array<std::uint8_t, 3> mix(const std::uint8_t* below, const std::uint8_t* above) {
        const std::uint64_t key = (std::uint64_t{below[0]} << 40) | (std::uint64_t{below[1]} << 32) |
                                  (std::uint64_t{below[2]} << 24) | (std::uint64_t{above[0]} << 16) |
                                  (std::uint64_t{above[1]} << 8) | above[2];
        Entry& entry = m_entries[(key * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (entry.key != key) entry = {key, colorMix(below, above)};
        return entry.mixed;
    }

private:
    static constexpr int kBits = 14;
    struct Entry {
        std::uint64_t key = ~std::uint64_t{0};  // no colour pair has this key
        std::array<std::uint8_t, 3> mixed{};
    };
    std::array<Entry, std::size_t{1} << kBits> m_entries;
};

// "Color" mode: the colour mix, mixed in by the upper alpha.
void colorStep(ColorMixCache& cache, const std::uint8_t* above, std::uint8_t* pixel) {
    const std::array<std::uint8_t, 3> mixed = cache.mix(pixel, above);
    const float alpha = above[3] / 255.0f;
    for (int c = 0; c < 3; ++c) {
        const float v = std::rint(pixel[c] + (mixed[c] - pixel[c]) * alpha);
        pixel[c] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
}

struct PreparedStep {
    TwBlendMode mode;
    int layer;  // index into the upper images, -1 for the running image itself
};

// Failure inside a band's thread, reported once all bands are done.
class BandFailure {
public:
    void record(const char* message) {
        const std::lock_guard<std::mutex> guard(m_lock);
        if (m_message.empty()) m_message = message;
        m_failed = true;
    }
    void rethrow() const {
        if (m_failed) throw vips::VError(m_message);
    }

private:
    std::mutex m_lock;
    std::string m_message;
    std::atomic<bool> m_failed{false};
};

VImage blendChain(const VImage& background, const std::vector<TwBlendStep>& steps) {
    TwPixelBuffer pixels = TwPixelBuffer::fromImage(background);
    const int width = pixels.width(), height = pixels.height();
    std::vector<UpperLayer> uppers;
    std::vector<PreparedStep> prepared;
    for (const TwBlendStep& step : steps) {
        if (step.overItself) {
            prepared.push_back({step.mode, -1});
            continue;
        }
        prepared.push_back({step.mode, static_cast<int>(uppers.size())});
        uppers.push_back(upperLayer(step.upper.vipsImage(), width, height));
    }
    BandFailure failure;
    TwParallelRows(height, width, [&](int firstRow, int endRow) {
        try {
            // Regions belong to the thread that made them.
            std::vector<std::optional<vips::VRegion>> regions;
            std::vector<std::vector<std::uint8_t>> enlargedRows(uppers.size());
            for (std::size_t i = 0; i < uppers.size(); ++i) {
                const bool viaRegion = !uppers[i].colour && !uppers[i].enlarger;
                regions.push_back(viaRegion ? std::optional(vips::VRegion::new_from_image(uppers[i].stretched))
                                            : std::nullopt);
                if (uppers[i].enlarger) enlargedRows[i].resize(static_cast<std::size_t>(width) * 4);
            }
            // Where each upper layer's row starts and how far apart its pixels are.
            std::vector<const std::uint8_t*> rowStarts(uppers.size());
            std::vector<int> pixelSteps(uppers.size(), 4);
            for (std::size_t i = 0; i < uppers.size(); ++i) {
                if (uppers[i].colour) {
                    rowStarts[i] = uppers[i].colour->data();
                    pixelSteps[i] = 0;
                }
                if (uppers[i].enlarger) rowStarts[i] = enlargedRows[i].data();
            }
            const auto cache = std::make_unique<ColorMixCache>();
            for (int top = firstRow; top < endRow; top += kStripRows) {
                const int rows = std::min(kStripRows, endRow - top);
                for (const auto& region : regions)
                    if (region) region->prepare(0, top, width, rows);
                for (int y = top; y < top + rows; ++y) {
                    // Row addresses once per row: the region accessors check types on every call.
                    for (std::size_t i = 0; i < regions.size(); ++i) {
                        if (regions[i]) rowStarts[i] = VIPS_REGION_ADDR(regions[i]->get_region(), 0, y);
                        if (uppers[i].enlarger) uppers[i].enlarger->row(y, enlargedRows[i].data());
                    }
                    for (int x = 0; x < width; ++x) {
                        std::uint8_t* pixel = pixels.pixel(x, y);
                        for (const PreparedStep& step : prepared) {
                            const std::uint8_t self[4] = {pixel[0], pixel[1], pixel[2], 255};
                            const auto layer = static_cast<std::size_t>(std::max(step.layer, 0));
                            const std::uint8_t* above =
                                step.layer < 0 ? self : rowStarts[layer] + x * pixelSteps[layer];
                            if (step.mode == TwBlendMode::Color) colorStep(*cache, above, pixel);
                            else compositeStep(step.mode, above, pixel);
                        }
                    }
                }
            }
        } catch (const vips::VError& error) {
            failure.record(error.what());
        }
    });
    failure.rethrow();
    return pixels.toImage();
}

}  // namespace

TwPlatformImage TwBlendChain(const TwPlatformImage& background, const std::vector<TwBlendStep>& steps) {
    if (background.isNone()) return {};
    for (const TwBlendStep& step : steps)
        if (!step.overItself && step.upper.isNone()) return {};
    try {
        return TwPlatformImage(blendChain(background.vipsImage(), steps));
    } catch (const vips::VError& error) {
        TwLogImagingFailure("image blend failed", error.what());
        return {};
    }
}
