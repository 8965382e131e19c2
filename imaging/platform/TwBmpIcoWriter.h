// BMP and ICO encoders of our own (the platform's live in the GUI toolkit,
// which the headless core does not link).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// 24-bit uncompressed BMP, bottom-up rows padded to four bytes, from
// top-down packed RGB pixels (width × height × 3 bytes).
std::string TwEncodeBmp(const std::uint8_t* rgb, int width, int height);

// An ICO file with one PNG-compressed entry; sides of at most 256 pixels.
std::optional<std::string> TwEncodeIcoFromPng(std::string_view png, int width, int height);
