/*
 * Turns a recorded press into a drag once the mouse has moved far enough, and derives the
 * auto-scroll speed from the last mouse position.
 */
#include "TwPhotoGridDrag.h"

#include <algorithm>
#include <cstdlib>

bool TwPhotoGridDrag::moveTo(const wxPoint& at, int threshold) {
    m_mouse = at;
    if (m_dragging || !m_pressAt) return false;
    const wxPoint d = m_mouse - *m_pressAt;
    // A threshold below 3 pixels is raised to 3, and the drag starts as soon as either axis passes
    // it.
    if (std::abs(d.x) <= std::max(3, threshold) && std::abs(d.y) <= std::max(3, threshold)) return false;
    m_dragging = true;
    return true;
}

bool TwPhotoGridDrag::end() {
    const bool wasDragging = m_dragging;
    m_dragging = false;
    m_pressAt.reset();
    m_pressIndex = -1;
    return wasDragging;
}

int TwPhotoGridDrag::autoScrollStep(int edge, int height) const {
    // The speed is half the distance into the edge band, but at least 4 pixels.
    if (m_mouse.y < edge) return -std::max(4, (edge - m_mouse.y) / 2);
    if (m_mouse.y > height - edge) return std::max(4, (m_mouse.y - (height - edge)) / 2);
    return 0;
}
