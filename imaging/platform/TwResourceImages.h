// Effect textures and overlays from the shipped resources folder
// "textures/", decoded once per process and kept in memory as 8-bit sRGB
// with an alpha band (overlays need their transparency). Thread-safe.
#pragma once

#include "TwPlatformImage.h"

#include <string>

// name without extension, type the extension ("png", "tiff"); none when the
// resource is missing or unreadable (also remembered, so it is not retried).
TwPlatformImage TwLoadResourceImage(const std::string& name, const std::string& type);

// Forgets every cached image (tests that switch the resources folder).
void TwClearResourceImageCache();
