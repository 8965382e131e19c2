// The screen's pixels as they are now, read from the X server (a screen DC
// may hand back an older picture), and where the window with the keyboard
// focus is (a native dialog's place is not known to wx).
#pragma once

#include <vector>

// RGB bytes of the area, row by row; empty when the screen cannot be read.
std::vector<unsigned char> ScreenPixels(int x, int y, int width, int height);

// False when no window has the focus.
bool FocusedWindowArea(int* x, int* y, int* width, int* height);
