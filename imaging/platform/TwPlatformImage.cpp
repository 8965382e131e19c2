/*
 * Holds an optional libvips image with the file it is the plain decode of; width and height read 0
 * for none.
 */
#include "TwPlatformImage.h"

TwPlatformImage::TwPlatformImage(vips::VImage image, std::filesystem::path originFile)
    : m_image(std::move(image)), m_originFile(std::move(originFile)) {}

int TwPlatformImage::width() const { return m_image ? m_image->width() : 0; }

int TwPlatformImage::height() const { return m_image ? m_image->height() : 0; }
