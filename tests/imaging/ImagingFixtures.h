// Small generated images for the imaging tests, and pixel statistics.
#pragma once

#include "TwPlatformImage.h"

#include <filesystem>
#include <string>
#include <vector>

namespace imaging_fixtures {

// A w×h 8-bit sRGB image with every pixel (r, g, b).
vips::VImage solid(int w, int h, double r, double g, double b);
// Horizontal ramp 0..255 across the width in all three channels.
vips::VImage horizontalRamp(int w, int h);
// A photo-like muted colour image: smooth colour blobs plus a little noise.
vips::VImage muted(int w, int h);
// Left half black, right half white.
vips::VImage step(int w, int h);
// Flat mid grey with Gaussian noise of the given sigma.
vips::VImage noisyGrey(int w, int h, double sigma);

void save(const vips::VImage& image, const std::filesystem::path& path, const std::string& options = "");

// Packed pixels (row-major, band-interleaved) of an 8-bit image.
std::vector<unsigned char> pixels(const vips::VImage& image);
std::vector<unsigned char> pixels(const TwPlatformImage& image);

double mean(const TwPlatformImage& image);
double deviation(const TwPlatformImage& image);
double channelMean(const TwPlatformImage& image, int band);
// Mean over pixels of (max channel − min channel): how colourful it is.
double channelSpread(const TwPlatformImage& image);
// The pixel at (x, y) as r, g, b.
std::vector<int> pixelAt(const TwPlatformImage& image, int x, int y);
// Largest per-channel difference between two images of the same size.
int maxDifference(const TwPlatformImage& a, const TwPlatformImage& b);

}  // namespace imaging_fixtures
