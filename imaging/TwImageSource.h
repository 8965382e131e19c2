// The bottom layer of the editable image: the source photo and its path.
// Nothing is ever written back to the source file.
#pragma once

#include "TwDisplayableImage.h"
#include "TwImageUtilities.h"

#include <string>

struct TwRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class TwImageSource {
public:
    TwImageSource() = default;
    virtual ~TwImageSource() = default;
    TwImageSource(const TwImageSource&) = delete;
    TwImageSource& operator=(const TwImageSource&) = delete;

    // Drops any source and decodes the file; on success keeps its path and
    // last component. On failure the source stays empty and path and name
    // keep their old values. Returns whether a source was loaded.
    bool loadImageFromFile(const std::string& path);
    void loadImageFromPlatformImage(const TwPlatformImage& image);
    void clearSourceImage();

    bool hasSourceImage() const { return !sourceImage.isNone(); }
    const TwPlatformImage& getSourceImage() const { return sourceImage; }
    TwDisplayableImage newSourceImageAsDisplayImage() const;

    float getSourceImageWidthAsFloat() const { return static_cast<float>(sourceImage.width()); }
    float getSourceImageHeightAsFloat() const { return static_cast<float>(sourceImage.height()); }
    int getSourceImageWidthAsInt() const { return sourceImage.width(); }
    int getSourceImageHeightAsInt() const { return sourceImage.height(); }
    TwSize getSourceImageSize() const { return {getSourceImageWidthAsFloat(), getSourceImageHeightAsFloat()}; }
    TwRect getSourceImageRect() const { return {0, 0, getSourceImageWidthAsFloat(), getSourceImageHeightAsFloat()}; }

    const std::string& getSourceFilePath() const { return sourceFilePath; }
    void setSourceFilePath(const std::string& path) { sourceFilePath = path; }
    const std::string& getSourceFileName() const { return sourceFileName; }
    void setSourceFileName(const std::string& name);  // keeps the last "/"-separated component

    // The render of this layer: the source scaled to size (none without a
    // source or when scaling fails). Each layer above extends it.
    virtual TwPlatformImage getResultImage(TwSize size, bool aspect);
    virtual void resetAllFiltersToDefaults() {}

protected:
    TwPlatformImage sourceImage;
    std::string sourceFilePath;
    std::string sourceFileName;
};
