// What a screen reader finds in a window that draws its own rows (the photo
// grid): wx's accessibility classes do nothing on GTK, so the window's GTK
// accessible object is replaced by a list whose children are the rows, with
// their names, their places ("photo 3 of 12") and the selection, and which
// announces the row the keyboard moves to. A tree is read the same way,
// as its shown rows.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <set>

class wxWindow;

// The rows as the window shows them.
struct TwAccessibleRows {
    std::function<std::size_t()> count;
    std::function<wxString(std::size_t)> name;
    std::function<wxString(std::size_t)> description;
    std::function<std::set<std::size_t>()> selection;
    std::function<int()> focus;               // -1: no row has the focus
    std::function<wxRect(std::size_t)> rect;  // in the window's client coordinates
    // A screen reader selects rows (ATK's selection interface).
    std::function<void(std::set<std::size_t>)> select;
    // Only for a tree (its shown rows, top to bottom): -1 for a row without
    // rows below it, 0 for a closed one, 1 for an open one.
    std::function<int(std::size_t)> expanded;
};

class TwAccessibleList {
public:
    // The window must outlive this object (make it a member of the window).
    TwAccessibleList(wxWindow& window, TwAccessibleRows rows, const wxString& name, const wxString& description);
    ~TwAccessibleList();
    TwAccessibleList(const TwAccessibleList&) = delete;
    TwAccessibleList& operator=(const TwAccessibleList&) = delete;

    // Other rows, or the same rows in another order.
    void rowsChanged();
    // The focus or the selection moved: tells the screen reader.
    void selectionChanged();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
