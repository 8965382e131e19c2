// Records of the image library in the trace log, when one is running.
#pragma once

#include <string_view>

void TwLogLibraryProblem(std::string_view text);
