// Byte counts and speeds as short texts ("1.00 KB").
#pragma once

#include <wx/string.h>

namespace TwByteFormat {
// amount / seconds when seconds is above 1, else the amount, in B..TB.
wxString bytesToString(double amount, double seconds);
}
