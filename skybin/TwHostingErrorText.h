// The texts of the client's negative results (TwHostingError), in one table.
#pragma once

#include <wx/string.h>

wxString TwHostingErrorText(int code);
