// The screen's pixels as they are now, read from the X server (a screen DC
// may hand back an older picture), and where a top-level window with a
// given title is (a native dialog's place is not known to wx).
#pragma once

#include <vector>

// RGB bytes of the area, row by row; empty when the screen cannot be read.
std::vector<unsigned char> ScreenPixels(int x, int y, int width, int height);

// False when no such window is on the screen.
bool NamedWindowArea(const char* title, int* x, int* y, int* width, int* height);
