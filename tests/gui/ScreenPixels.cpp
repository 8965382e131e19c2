/*
 * Reads screen pixels and finds on-screen windows straight from the X server. Each function opens
 * its own display connection and closes it before returning, so the two functions share no state
 * and can be called in any order. ScreenPixels copies a rectangle of the root window into packed
 * RGB bytes. NamedWindowArea walks the root's children to find a viewable top-level window with an
 * exact title and reports its position and size.
 */
#include "ScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

std::vector<unsigned char> ScreenPixels(int x, int y, int width, int height) {
    std::vector<unsigned char> rgb;
    Display* display = XOpenDisplay(nullptr);
    // With no X display the result is an empty vector, the same as when the image cannot be read.
    if (!display) return rgb;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image) {
        // Three bytes per pixel, so for a 4x2 area the vector holds 24 bytes, row by row.
        rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                // Each channel is masked and then shifted into one byte: with masks 0xff0000,
                // 0x00ff00 and 0x0000ff, the pixel 0x123456 gives 0x12, 0x34, 0x56.
                rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
                rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
                rgb.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
            }
        }
        // The image and the display are released on every path that opened them.
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return rgb;
}

bool NamedWindowArea(const char* title, int* x, int* y, int* width, int* height) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const Window root = DefaultRootWindow(display);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // The loop ends on the first match, and the outputs are written only for that window.
    bool found = false;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
        for (unsigned i = count; i-- > 0 && !found;) {  // topmost first
            char* name = nullptr;
            XWindowAttributes attributes;
            if (!XFetchName(display, children[i], &name) || !name) continue;
            Window child = 0;
            // The conditions short-circuit, so the attributes are read only for an exact title
            // match. XTranslateCoordinates runs last and writes the root-relative origin into x
            // and y only when the window is also viewable.
            found = std::string(name) == title && XGetWindowAttributes(display, children[i], &attributes) &&
                    attributes.map_state == IsViewable &&
                    XTranslateCoordinates(display, children[i], root, 0, 0, x, y, &child);
            if (found) {
                *width = attributes.width;
                *height = attributes.height;
            }
            // The fetched name is freed on each pass, matched or not; windows without a name were
            // skipped above.
            XFree(name);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return found;
}
