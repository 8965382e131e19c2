/*
 * Takes every incoming photo that fits; otherwise it sets the alert and keeps only the free
 * places. For example, 18 present, 5 incoming and a limit of 20 keep 2.
 */
#include "TwPhotoLimit.h"

TwPhotoLimitResult TwApplyPhotoLimit(std::size_t present, std::size_t incoming, std::size_t limit) {
    TwPhotoLimitResult result;
    if (incoming == 0) return result;
    if (incoming + present <= limit) {
        result.keep = incoming;
        return result;
    }
    result.alert = true;
    result.keep = present >= limit ? 0 : limit - present;
    return result;
}
