// The limit of photos per site for photos that need no import (the
// add-to-site menu, a new site made from a selection, the command line's
// cut); imports in the window place photos as they are stored instead.
#pragma once

#include <cstddef>

inline constexpr const char* kTwPhotoLimitMessage = "Your site can't have more than 20 images.";

struct TwPhotoLimitResult {
    std::size_t keep = 0;  // how many of the incoming photos to take, from the first
    bool alert = false;    // more were offered than fit
};

// present: photos the site has (or will have once running imports end);
// incoming: photos offered, not counting ones the site already has.
TwPhotoLimitResult TwApplyPhotoLimit(std::size_t present, std::size_t incoming, std::size_t limit = 20);
