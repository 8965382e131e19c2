// The texts of failed transfers, in one place.
#pragma once

#include <wx/string.h>

// The user-facing text of a libcurl result code, translated, followed by
// the code in brackets ("... [28]").
wxString TwCurlErrorText(int code);

// A transfer that ended without a text of its own: "The transfer failed
// (error CODE)." and, for an HTTP request, its status too.
wxString TwTransferFailedText(int code);
wxString TwTransferFailedText(int code, long httpStatus);
