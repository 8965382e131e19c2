#include "TwByteFormat.h"

namespace TwByteFormat {

wxString bytesToString(double amount, double seconds) {
    static const char* const kUnits[] = {"%3.0f B", "%3.2f KB", "%3.2f MB", "%3.2f GB", "%3.2f TB"};
    double value = seconds > 1 ? amount / seconds : amount;
    size_t unit = 0;
    while (value >= 1023) {
        value *= 1.0 / 1024;
        ++unit;
        if (unit >= std::size(kUnits)) return wxString();
    }
    return wxString::Format(kUnits[unit], value);
}

}  // namespace TwByteFormat
