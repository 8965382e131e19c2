// Stylising filters of the editable image: sepia, pixellate, pointillize,
// crystallize, posterize, edge work, comic effect and glass distortion. The
// glass filter's texture is the shipped resource "smoothtexturebig.tiff",
// set once, the first time the glass filter is used.
#pragma once

#include "filters/TwColorPosterizeFilter.h"
#include "filters/TwComicEffectFilter.h"
#include "filters/TwCrystallizeFilter.h"
#include "filters/TwEdgeWorkFilter.h"
#include "filters/TwGlassDistortionFilter.h"
#include "filters/TwPixellateFilter.h"
#include "filters/TwPointillizeFilter.h"
#include "filters/TwSepiaToneFilter.h"
#include "TwImageBasicFilters.h"

class TwImageAdvancedFilters : public TwImageBasicFilters {
public:
    TwImageAdvancedFilters();

    void setSepia(float value);
    float getSepia() const { return sepia; }
    void setPixelate(float value);
    float getPixelate() const { return pixelate; }
    void setPointillize(float value);
    float getPointillize() const { return pointillizeRadius; }
    void setEdgeWork(float value);
    float getEdgeWork() const { return edgeWorkRadius; }
    void setCrystalize(float value);
    float getCrystalize() const { return crystalise; }
    void setGlass(float value);
    float getGlass() const { return glass; }
    void setPosturize(float value);
    float getPosturize() const { return posterize; }
    void setComic(bool on) { doComic = on; }
    bool getDoComic() const { return doComic; }

    bool hasGlassTexture() { return !texture().isNone(); }

    void setDefaultsForTwImageAdvancedFilters();
    void resetAllFiltersToDefaults() override;

    // The tonal render, then sepia, pixellate, pointillize, crystallize,
    // posterize, edge work, comic and glass, each only when it is set.
    TwPlatformImage getResultImage(TwSize size, bool aspect) override;

protected:
    TwPlatformImage glassTexture;
    TwSepiaToneFilter sepiaToneFilter;
    TwPixellateFilter pixellateFilter;
    TwPointillizeFilter pointillizeFilter;
    TwEdgeWorkFilter edgeWorkFilter;
    TwCrystallizeFilter crystallizeFilter;
    TwGlassDistortionFilter glassDistortionFilter;
    TwComicEffectFilter comicEffectFilter;
    TwColorPosterizeFilter posterizeFilter;

    float sepia;
    float pixelate;
    float pointillizeRadius;
    float edgeWorkRadius;
    float crystalise;
    float glass;
    float posterize;
    bool doComic;

private:
    const TwPlatformImage& texture();
    bool m_textureFetched = false;
};
