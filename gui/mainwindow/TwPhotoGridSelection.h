// The photo grid's selection, its focus (the keyboard's place, -1: none)
// and its anchor (where a Shift range starts), with the rules the arrow,
// page and Home/End keys follow.
#pragma once

#include <optional>
#include <set>

class TwPhotoGridSelection {
public:
    const std::set<std::size_t>& items() const { return m_items; }
    bool contains(std::size_t index) const { return m_items.count(index) != 0; }
    int focus() const { return m_focus; }

    // New items: nothing selected, the focus kept within them.
    void reset(std::size_t count);
    // What the owner says, without the indexes past count.
    void assign(const std::set<std::size_t>& selection, std::size_t count);
    // False when the selection already was this.
    bool replace(std::set<std::size_t> selection);
    // The selection with the item added, or switched (in when out, out when in).
    std::set<std::size_t> with(std::size_t index) const;
    std::set<std::size_t> toggled(std::size_t index) const;
    static std::set<std::size_t> all(std::size_t count);
    // A click: the focus and the anchor go to the item.
    void focusOn(int index) { m_focus = m_anchor = index; }
    // The focus goes to `to` (within count): the selection becomes the
    // range from the anchor (extend), stays (keepSelection), or is the
    // item alone. Returns the new selection.
    std::set<std::size_t> moveFocus(int to, bool extend, bool keepSelection, std::size_t count);
    // Where a navigation key moves the focus; none for other keys.
    std::optional<int> focusTargetForKey(int keyCode, int columns, int rowsPerPage, std::size_t count) const;

private:
    std::set<std::size_t> m_items;
    int m_focus = -1;
    int m_anchor = -1;
};
