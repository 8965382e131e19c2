/*
 * Keeps the grid's selected indexes, the focused item and the Shift anchor, and turns clicks and
 * keys into new selections. with, toggled, all and moveFocus return a candidate set without
 * storing it; replace then installs that set and reports whether anything changed.
 * focusTargetForKey may return an index outside the items, which moveFocus clamps, so a key press
 * goes through the two in that order.
 */
#include "TwPhotoGridSelection.h"

#include <wx/defs.h>

#include <algorithm>

void TwPhotoGridSelection::reset(std::size_t count) {
    m_items.clear();
    // Example: count 3 and focus 5 give 2; no focus (-1) becomes 0; an empty grid gives -1. The
    // anchor follows the focus.
    m_focus = count == 0 ? -1 : std::min(std::max(m_focus, 0), static_cast<int>(count) - 1);
    m_anchor = m_focus;
}

void TwPhotoGridSelection::assign(const std::set<std::size_t>& selection, std::size_t count) {
    m_items.clear();
    for (std::size_t i : selection) {
        // Example: {1, 7} with count 5 keeps only {1}.
        if (i < count) m_items.insert(i);
    }
}

bool TwPhotoGridSelection::replace(std::set<std::size_t> selection) {
    if (selection == m_items) return false;
    m_items = std::move(selection);
    return true;
}

std::set<std::size_t> TwPhotoGridSelection::with(std::size_t index) const {
    std::set<std::size_t> selection = m_items;
    selection.insert(index);
    return selection;
}

std::set<std::size_t> TwPhotoGridSelection::toggled(std::size_t index) const {
    std::set<std::size_t> selection = m_items;
    // erase returns 0 when the item was not selected, which is when it is added instead.
    if (!selection.erase(index)) selection.insert(index);
    return selection;
}

std::set<std::size_t> TwPhotoGridSelection::all(std::size_t count) {
    std::set<std::size_t> selection;
    for (std::size_t i = 0; i < count; ++i) selection.insert(i);
    return selection;
}

std::set<std::size_t> TwPhotoGridSelection::moveFocus(int to, bool extend, bool keepSelection, std::size_t count) {
    to = std::clamp(to, 0, static_cast<int>(count) - 1);
    m_focus = to;
    std::set<std::size_t> selection = keepSelection ? m_items : std::set<std::size_t>{};
    if (extend && m_anchor >= 0) {
        selection.clear();
        // Anchor 2 and target 5 give {2, 3, 4, 5}. The range replaces the selection even when
        // keepSelection is set, and the anchor does not move.
        for (int i = std::min(m_anchor, to); i <= std::max(m_anchor, to); ++i) selection.insert(static_cast<std::size_t>(i));
    } else {
        // Without a range the target becomes the anchor for the next Shift move.
        m_anchor = to;
        if (!keepSelection) selection.insert(static_cast<std::size_t>(to));
    }
    return selection;
}

std::optional<int> TwPhotoGridSelection::focusTargetForKey(int keyCode, int columns, int rowsPerPage,
                                                           std::size_t count) const {
    // Columns 4 and focus 6: Up gives 2, Down 10, and Page Down with 3 rows per page gives 18.
    // With no focus, Right and Down start at 0, while Left and Up give -1, which moveFocus clamps
    // to 0.
    const int focus = std::max(m_focus, 0);
    switch (keyCode) {
        case WXK_LEFT: return focus - 1;
        case WXK_RIGHT: return m_focus < 0 ? 0 : focus + 1;
        case WXK_UP: return focus - columns;
        case WXK_DOWN: return m_focus < 0 ? 0 : focus + columns;
        case WXK_HOME: return 0;
        case WXK_END: return static_cast<int>(count) - 1;
        case WXK_PAGEUP: return focus - rowsPerPage * columns;
        case WXK_PAGEDOWN: return focus + rowsPerPage * columns;
        default: return std::nullopt;
    }
}
