// The editable image: a source photo, its settings and the cached render.
//
// How to use:
//   TwImage image;
//   if (!image.loadImageFromFile("/path/photo.jpg")) { /* not an image */ }
//   image.setSaturation(1.4f);          // every setting: set<Name> / get<Name>
//   image.enableEffect25Years();        // at most one overlay effect
//   // Render: exactly W×H; aspect=true fills and centre-crops, false stretches.
//   TwPlatformImage result = image.getResultImageWithoutCaching({1024, 768}, true);
//   // Encode to a file atomically (BMP, GIF, JPEG with a factor, PNG, TIFF).
//   TwWriteResult ok = TwWriteImageFile(result, "/out/photo.jpg", TwImageFileType::JPEG, 0.9);
// getResultImage() does the same render but also keeps it as the cached
// displayable image, counts imageVersion up and posts
// "TW_IMAGE_CHANGED_NOTIFICATION". One thread at a time per image.
#pragma once

#include "platform/TwImageEncoder.h"
#include "TwImageTarnwickFilters.h"

#include <wx/string.h>

#include <filesystem>
#include <memory>
#include <string>

class TwImage : public TwImageTarnwickFilters {
public:
    TwImage() = default;
    ~TwImage() override = default;

    static std::unique_ptr<TwImage> initWithFile(const std::string& path);
    static std::unique_ptr<TwImage> initWithPlatformImage(const TwPlatformImage& image);

    // Whole chain, cached: replaces cachedImage, imageVersion + 1, posts the
    // change notification. None without a source or when the render fails.
    TwPlatformImage getResultImage(TwSize size, bool aspect) override;
    TwPlatformImage getResultImageWithoutCaching(TwSize size, bool aspect);
    TwDisplayableImage getResultImageWithoutCachingAsDisplayImage(TwSize size, bool aspect);
    TwDisplayableImage newResultImageAsDisplayImage();
    TwDisplayableImage newResultImageAsScaledDisplayImage(TwSize size);
    TwDisplayableImage getCachedDisplayImage();
    void refreshImage();

    // Renders with a named effect preset applied for this render only (aspect
    // off); the image keeps its own settings. Without a name, or with a name
    // not in the preset store, the current settings render. See
    // TwImageEffectRenders.cpp.
    TwPlatformImage getResultImageWithoutCachingWithEffect(const std::string& presetName);
    TwPlatformImage getResultImageWithoutCachingWithEffectWithSize(const std::string& presetName, TwSize size);
    TwDisplayableImage getResultImageWithoutCachingWithEffectAsDisplayImage(const std::string& presetName);
    TwDisplayableImage getResultImageWithoutCachingWithEffectWithSizeAsDisplayImage(const std::string& presetName,
                                                                              TwSize size);

    std::string getEffectName() const { return effectName.empty() ? "Untitled" : effectName; }
    void setEffectName(const std::string& name) { effectName = name; }
    void postChangeNotification() const;

    // Image-browser identity.
    wxString imageUID();
    int imageVersionNumber() const { return imageVersion; }
    std::string imageTitle() const { return getSourceFileName(); }
    std::string imageSubtitle() const { return {}; }
    static const char* imageRepresentationType() { return "TwDisplayableImage"; }
    TwDisplayableImage imageRepresentation() { return getCachedDisplayImage(); }

private:
    int imageVersion = 0;
    std::string effectName;
    wxString m_imageUID;
    TwDisplayableImage cachedImage;
};
