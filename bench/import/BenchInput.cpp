/*
 * Writes `count` photo-like JPEGs of width × height at quality 90, named prefix + index + ".jpg".
 * Any file that already exists is skipped, so a folder is made once and reused. Each picture is
 * built with libvips from a vertical light gradient, sine colour waves and gaussian noise.
 */
#include "BenchInput.h"

#include "TwVipsRuntime.h"

#include <vips/vips8>

#include <string>

using vips::VImage;

std::vector<std::filesystem::path> makeInputPhotos(const std::filesystem::path& folder, const char* prefix,
                                                   int count, int width, int height) {
    TwEnsureVips();
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> photos;
    for (int i = 0; i < count; ++i) {
        const auto path = folder / (prefix + std::to_string(i) + ".jpg");
        photos.push_back(path);
        // The path is added before the existence check, so the list always has `count` entries,
        // whether made now or earlier.
        if (std::filesystem::exists(path)) continue;
        const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
        // k grows by 0.29 per photo: photo 0 gets 1.0 and photo 10 gets 3.9, changing the wave
        // frequencies.
        const double k = 1.0 + 0.29 * i;
        const VImage x = xy[0];
        const VImage y = xy[1];
        // Sky-to-ground light, a few broad colour waves and fine texture.
        const VImage light = y * (-70.0 / height) + 170;
        const VImage red = light + (x * (k * 5.1 / width)).sin() * 45 + ((x + y * 0.7) * 0.043).sin() * 14;
        const VImage green = light * 0.9 + (y * (k * 3.7 / height)).cos() * 40 + ((x * 0.8 - y) * 0.051).sin() * 12;
        const VImage blue = light * 0.8 + ((x - y) * (k * 2.9 / (width + height))).sin() * 50 + 20;
        // Sensor noise strong enough for about 2 bits per pixel at quality 90,
        // as camera JPEGs of this size have.
        const VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 16.0));
        // The bands are marked sRGB so libvips saves them as RGB colour.
        const VImage photo = (VImage::bandjoin({red, green, blue}) + noise)
                                 .cast(VIPS_FORMAT_UCHAR)
                                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        photo.jpegsave(path.c_str(), VImage::option()->set("Q", 90));
    }
    return photos;
}
