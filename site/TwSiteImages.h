// The pictures a site's settings hold (PNG bytes), written into a generated
// site: the site icon, the header logo, the background and page images.
// Each returns what it wrote; none when the data is not a readable image or
// the file cannot be written (with a trace record saying which).
#pragma once

#include "TwPngData.h"

#include <filesystem>
#include <optional>
#include <string>

// favicon.ico with one PNG entry; pictures over 256 pixels are scaled down.
bool TwWriteSiteIcon(const std::string& png, const std::filesystem::path& target);

// The picture as PNG at target; its height in pixels.
std::optional<int> TwWriteHeaderLogo(const std::string& png, const std::filesystem::path& target);

// Saved in folder under fileName (PNG or JPEG by its extension) at its own
// size, so a small tile stays sharp; reduced to 1800 pixels on its longer
// side when it is larger.
bool TwSaveBackgroundImage(const std::string& png, const std::filesystem::path& folder, const std::string& fileName);

// A custom page image: written as PNG, then, when it is 1024 pixels wide or
// 768 high or more, exported over itself fitted within 1024 × 768.
bool TwSaveScaledPageImage(const std::string& png, const std::filesystem::path& target);

// The width in pixels of an image file; none when it cannot be read.
std::optional<int> TwImageFileWidth(const std::filesystem::path& file);
