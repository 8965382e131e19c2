// Applying a theme to a site's settings: the theme's name, the choices that
// depend on the theme reset to the theme's own (background image and its
// placement, site icon, header image, fonts and button size, the theme's
// colours when it has them), and the thumbnail geometry derived from the
// theme and the site's thumbnail size choice.
#pragma once

#include "TwSiteSettings.h"

class TwTheme;

// Thumbnail size choices (thumbnailGeniusSize).
enum TwThumbnailSizeChoice { kTwThumbnailGeniusSize = 0, kTwThumbnailSmall = 1, kTwThumbnailLarge = 2 };

void TwApplyTheme(TwSiteSettings& settings, const TwTheme& theme);

// thumbnailWidth, thumbnailHeight and numberOfTableColumns from the theme's
// values and settings.thumbnailGeniusSize.
void TwApplyThemeThumbnailGeometry(TwSiteSettings& settings, const TwTheme& theme);
