/*
 * Writes count JPEG files named photo0.jpg, photo1.jpg and so on into folder and returns all their
 * paths. Each image is built in libvips from sine and cosine fields over the pixel coordinates
 * plus Gaussian noise. Files that already exist are left as they are.
 */
#include "BenchPhotos.h"

#include "TwVipsRuntime.h"

#include <vips/vips8>

#include <string>

using vips::VImage;

std::vector<std::filesystem::path> makeBenchPhotos(const std::filesystem::path& folder, int count, int width,
                                                   int height) {
    // Called before any VImage is made.
    TwEnsureVips();
    std::vector<std::filesystem::path> paths;
    for (int i = 0; i < count; ++i) {
        const auto path = folder / ("photo" + std::to_string(i) + ".jpg");
        paths.push_back(path);
        // The path is already pushed, so the result still lists all count files when a rerun
        // reuses photos made earlier.
        if (std::filesystem::exists(path)) continue;
        const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
        // f sets how many periods the red wave completes across the width: photo 0 has 1.0, photo
        // 10 has 4.7.
        const double f = 1.0 + i * 0.37;
        const VImage r = (xy[0] * (f * 6.28 / width)).sin() * 60 + (xy[1] * 0.05).sin() * 12 + 130;
        const VImage g = (xy[1] * (f * 4.0 / height)).cos() * 60 + ((xy[0] + xy[1]) * 0.11).sin() * 10 + 115;
        const VImage b = ((xy[0] - xy[1]) * (f * 3.0 / (width + height))).sin() * 60 + 100;
        const VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 9.0)->set("mean", 0.0));
        // The interpretation is set to sRGB so the saver treats the three joined bands as colour.
        const VImage photo = (VImage::bandjoin({r, g, b}) + noise)
                                 .cast(VIPS_FORMAT_UCHAR)
                                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        photo.jpegsave(path.c_str(), VImage::option()->set("Q", 90));
    }
    return paths;
}
