// Sites keep their pictures (header, background, page images, site icon) as
// PNG file bytes: that is how sites.xml stores them, so a load and a save
// give back exactly the bytes that were read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

using TwPngData = std::optional<std::string>;  // PNG bytes; none when absent

// Whether the bytes begin with the PNG signature.
bool TwIsPng(std::string_view bytes);
// Width and height from a PNG header; none when the bytes are not PNG.
std::optional<std::pair<int, int>> TwPngDimensions(std::string_view bytes);

// Stored picture data as PNG: PNG bytes whose header decodes are kept as
// they are, another readable image format is re-encoded as PNG, anything
// else gives none.
TwPngData TwPngFromImageData(std::string_view bytes);

// The largest picture of a Windows icon file (PNG entries and 24- or 32-bit
// bitmap entries) as PNG with its transparency; none when the file is
// missing or cannot be read.
TwPngData TwPngFromIconFile(const std::filesystem::path& path);

// The same for icon bytes already in memory.
TwPngData TwPngFromIconData(std::string_view bytes);
