// The site list: the "SITES" header row and one row per site, renamed in
// place, with a context menu, the Delete and Backspace keys, and drops of
// files or of photos dragged from the grid onto a site row.
#pragma once

#include <wx/listctrl.h>
#include <wx/panel.h>

#include <memory>

class TwAccessibleList;
class TwMainWindowController;

class TwSiteListPanel : public wxPanel {
public:
    enum { ID_RENAME = wxID_HIGHEST + 200, ID_EDIT, ID_PUBLISH, ID_DELETE };

    TwSiteListPanel(wxWindow* parent, TwMainWindowController& controller);
    ~TwSiteListPanel() override;

    // Rows and selection from the controller.
    void reload();
    void beginEditing(int row);
    wxListCtrl* list() const { return m_list; }

private:
    void onSelected(wxListEvent& event);
    void onDeselected(wxListEvent& event);
    void onBeginEdit(wxListEvent& event);
    void onEndEdit(wxListEvent& event);
    void onKey(wxListEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    void showMenu(int row, const wxPoint& where);
    void onSize(wxSizeEvent& event);
    void makeAccessible();

    TwMainWindowController& m_controller;
    wxListCtrl* m_list;
    bool m_reloading = false;
    std::unique_ptr<TwAccessibleList> m_accessible;
};
