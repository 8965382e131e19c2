// The rules for a site name that the user types (a new site, a rename) and
// the alert texts the main window shows when it refuses one.
#pragma once

#include "TwSiteCollection.h"

#include <wx/string.h>

struct TwSiteNameCheck {
    enum class Problem { None, Empty, Unusable, Exists };
    Problem problem = Problem::None;
    wxString name;     // the cleaned name
    wxString title;    // alert title when refused
    wxString message;  // alert text when refused
    explicit operator bool() const { return problem == Problem::None; }
};

// Cleans the typed name (TwUtilities::sanitizeFileNameString) and refuses
// an empty name, one that cannot name a folder, and one that a site of the
// collection already has (without regard to case).
TwSiteNameCheck TwCheckSiteName(const wxString& typed, const TwSiteCollection& sites);
