#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

std::vector<unsigned char> ScreenPixels(int x, int y, int width, int height) {
    std::vector<unsigned char> rgb;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return rgb;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image) {
        rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
                rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
                rgb.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return rgb;
}

bool FocusedWindowArea(int* x, int* y, int* width, int* height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    XWindowAttributes attributes;
    Window child = 0;
    const bool found = focus != None && focus != PointerRoot && XGetWindowAttributes(display, focus, &attributes) &&
                       XTranslateCoordinates(display, focus, DefaultRootWindow(display), 0, 0, x, y, &child);
    if (found) {
        *width = attributes.width;
        *height = attributes.height;
    }
    XCloseDisplay(display);
    return found;
}
