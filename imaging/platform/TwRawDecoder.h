// Camera raw files (DNG, CR2, CR3, NEF, ARW, ORF, RAF, RW2, PEF, SRW, ...)
// through LibRaw. The camera's own embedded preview is taken when it is
// large enough for any page a site shows (kTwRawPreviewMinSide on its long
// side); otherwise the raw data is demosaiced with the camera's white
// balance into sRGB. Either way the result is upright.
#pragma once

#include "TwImageDecoder.h"

#include <vips/vips8>

#include <filesystem>
#include <optional>

// Twice the themes' largest recommended full-size photo (800 pixels), so a
// preview also fills a high-density screen.
inline constexpr int kTwRawPreviewMinSide = 1600;

// The photo, decoded into memory; none with the reason in problem.
std::optional<vips::VImage> TwDecodeRawFile(const std::filesystem::path& path, TwDecodeProblem& problem);
