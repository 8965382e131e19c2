/*
 * Configures exiv2 once per process through call_once: it mutes logging, enables BMFF, and gives
 * the XMP parser a function-local mutex that the parser locks and unlocks through lockXmp.
 */
#include "TwExiv2Setup.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace {

void lockXmp(void* data, bool lock) {
    auto* mutex = static_cast<std::mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

}  // namespace

void TwSetUpExiv2() {
    static std::once_flag once;
    static std::mutex xmpLock;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lockXmp, &xmpLock);
        Exiv2::enableBMFF(true);
    });
}
