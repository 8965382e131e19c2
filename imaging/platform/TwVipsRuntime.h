// One libvips set-up per process: operation cache off, every loader blocked
// except the photo formats we read, and the pixel limit checked before any
// decode.
#pragma once

#include <cstdint>

// Largest source we decode (width × height); larger files are refused from
// their header, before any pixel is read.
inline constexpr std::uint64_t kTwMaxSourcePixels = 150'000'000;

// Thread-safe; the first call initialises libvips, later calls return at once.
// False when libvips could not start.
bool TwEnsureVips();
