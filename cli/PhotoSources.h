// The photo sources as the main window's list shows them, read once for a
// command: every reader runs and ends before the command looks.
#pragma once

#include "TwMainLoop.h"
#include "TwPhotoSourceListController.h"

namespace cli {

inline void loadPhotoSources(TwPhotoSourceListController& sources) {
    sources.loadAllPhotoLibrarys();
    TwRunMainLoopUntil([&sources] { return !sources.isLoading(); }, std::chrono::hours(1));
}

// Shown for a source or album that is not there.
inline constexpr const char* kListSourcesHint = "\"folioset-cli sources\" lists the sources and their albums";

}  // namespace cli
