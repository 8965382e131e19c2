// A press on a photo of the grid and the reorder it becomes once the mouse
// has moved past the desktop's drag threshold: where the mouse is, where
// the photos would land, and how fast the grid scrolls while the mouse is
// near its top or bottom edge.
#pragma once

#include <wx/gdicmn.h>

#include <cstddef>
#include <optional>

class TwPhotoGridDrag {
public:
    void press(const wxPoint& at, int index) {
        m_pressAt = at;
        m_pressIndex = index;
    }
    bool isPressed() const { return m_pressAt.has_value(); }
    int pressIndex() const { return m_pressIndex; }
    bool isDragging() const { return m_dragging; }
    const wxPoint& mouse() const { return m_mouse; }
    std::size_t insertAt() const { return m_insertAt; }
    void setInsertAt(std::size_t index) { m_insertAt = index; }

    // The mouse moved with the button down; true when the drag starts now.
    bool moveTo(const wxPoint& at, int threshold);
    // Press and drag are over; true when it was dragging.
    bool end();
    // Pixels to scroll now: towards the edge the mouse is near, faster the
    // further it went; 0 away from the edges.
    int autoScrollStep(int edge, int height) const;

private:
    std::optional<wxPoint> m_pressAt;
    int m_pressIndex = -1;
    bool m_dragging = false;
    std::size_t m_insertAt = 0;
    wxPoint m_mouse;
};
