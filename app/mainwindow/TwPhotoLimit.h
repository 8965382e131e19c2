// The limit of photos per site, applied the same way by every path that
// adds photos to a site (open dialog, paste, drops, the add-to-site menu,
// a new site made from a selection).
#pragma once

#include <cstddef>

inline constexpr const char* kTwPhotoLimitTitle = "Oops!";
inline constexpr const char* kTwPhotoLimitMessage = "Your site can't have more than 20 images.";

struct TwPhotoLimitResult {
    std::size_t keep = 0;  // how many of the incoming photos to take, from the first
    bool alert = false;    // the limit alert is shown (once)
};

// present: photos the site has (or will have once running imports end);
// incoming: photos offered, not counting ones the site already has.
TwPhotoLimitResult TwApplyPhotoLimit(std::size_t present, std::size_t incoming, std::size_t limit = 20);
