// What the window tells the user after it appeared when start-up had to
// work around something: a sites.xml or library.xml that could not be read
// and was set aside (naming the kept copy), a library rebuilt from its
// folder, a new "My Site" that could not be saved. None when all went well.
#pragma once

#include "TwAppDelegate.h"

#include <wx/string.h>

#include <optional>

struct TwStartupAlert {
    wxString title;
    wxString message;
};

std::optional<TwStartupAlert> TwStartupAlertFor(const TwStartupReport& report);
