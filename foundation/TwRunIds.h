// Identifiers unique within one run ("0", "1", "2", ...), for images shown
// in image browsers. Never stored.
#pragma once

#include <wx/string.h>

wxString getNewUID();
