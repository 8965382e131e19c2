/*
 * Copies a theme onto a site's settings: TwApplyTheme resets each theme-dependent choice, takes
 * the theme's colours where the manifest has them, and ends by deriving the thumbnail geometry
 * through TwApplyThemeThumbnailGeometry, which can also be called on its own.
 */
#include "TwThemeApplication.h"

#include "TwTheme.h"
#include "TwUtilities.h"

#include <algorithm>

namespace {

constexpr long long kDefaultThumbnailSide = 100;
constexpr long long kDefaultThumbnailColumns = 5;

// Keeps each derived number in 1..10000 so the int cast cannot overflow, and a zero or negative
// manifest value still gives one pixel or column; -5 becomes 1.
int clampedInt(long long value) { return static_cast<int>(std::clamp<long long>(value, 1, 10000)); }

}  // namespace

void TwApplyThemeThumbnailGeometry(TwSiteSettings& s, const TwTheme& theme) {
    const long long width = theme.intValue(TwTheme::kThumbnailWidth, kDefaultThumbnailSide);
    const long long height = theme.intValue(TwTheme::kThumbnailHeight, kDefaultThumbnailSide);
    const long long columns = theme.intValue(TwTheme::kThumbnailColumns, kDefaultThumbnailColumns);
    // The genius size, and any unknown choice, takes the theme's numbers unscaled.
    if (s.thumbnailGeniusSize != kTwThumbnailSmall && s.thumbnailGeniusSize != kTwThumbnailLarge) {
        s.thumbnailWidth = clampedInt(width);
        s.thumbnailHeight = clampedInt(height);
        s.numberOfTableColumns = clampedInt(columns);
        return;
    }
    // Square thumbnails; the row keeps about the theme's width. A width too
    // small to scale falls back to the default width.
    const double factor = s.thumbnailGeniusSize == kTwThumbnailSmall ? 0.66 : 1.5;
    // Example: width 120 with 5 columns; small gives size 79 (79.2 truncated) and 600/79 = 7
    // columns, large gives size 180 and 3 columns.
    long long size = static_cast<long long>(static_cast<double>(width) * factor);
    long long base = width;
    // A non-positive width, or a width of 1 with the small factor, gives a size below 1, and size
    // is the divisor below; the default of 100 gives 66 or 150 instead.
    if (size < 1) {
        base = kDefaultThumbnailSide;
        size = static_cast<long long>(static_cast<double>(base) * factor);
    }
    s.thumbnailWidth = s.thumbnailHeight = clampedInt(size);
    s.numberOfTableColumns = clampedInt(base * columns / size);
}

void TwApplyTheme(TwSiteSettings& s, const TwTheme& theme) {
    s.themeName = theme.displayName();
    s.bkImage.reset();
    s.bkImageName.clear();
    s.bodyImageRepeat = -1;
    s.favIcon = TwSiteSettings::themeIcon(s.themeName);
    s.favIconName.clear();
    s.headerImage.reset();
    s.headerImageName.clear();
    s.showHeaderImage = true;
    s.showBackgroundImage = true;
    s.fontFamily = "default";
    s.bodyFontSize = 0;
    s.buttonFontSize = 0.0f;
    // Without a colour in the manifest the site keeps its current one.
    if (const auto color = theme.value(TwTheme::kDefaultBackgroundColor))
        s.bodyBackgroundColor = TwUtilities::getColorFromHexString(*color);
    if (const auto color = theme.value(TwTheme::kDefaultFontColor))
        s.bodyFontColor = TwUtilities::getColorFromHexString(*color);
    TwApplyThemeThumbnailGeometry(s, theme);
}
