// The user-facing text of a libcurl result code, translated, followed by
// the code in brackets ("... [28]").
#pragma once

#include <wx/string.h>

wxString TwCurlErrorText(int code);
