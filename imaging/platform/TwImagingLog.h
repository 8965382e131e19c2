// One warning record in the trace log for a failed image operation.
#pragma once

#include <string_view>

void TwLogImagingFailure(std::string_view what, std::string_view why);
