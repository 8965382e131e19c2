// Stored names of library photos.
#pragma once

#include <wx/string.h>

#include <functional>

// The name itself when it is free, else "base-2.ext", "base-3.ext", ...:
// the first that taken() refuses.
wxString TwUniqueLibraryName(const wxString& name, const std::function<bool(const wxString&)>& taken);
