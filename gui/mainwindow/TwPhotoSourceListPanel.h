// The photo-source list below the site list: each source's tree (its root
// drawn as a header, albums and folders with their icons, a source that
// cannot be read greyed with its reason, the full story as a tooltip), a
// spinner while the sources load, one selection shared with the site list,
// a context menu that makes a site from an album, and drags of an album to
// the grid or onto a site. Rows keep their selection and their open or
// closed state when the sources are read again.
#pragma once

#include "TwPhotoSourceListController.h"

#include <wx/panel.h>
#include <wx/treectrl.h>

#include <memory>
#include <set>
#include <vector>

class TwAccessibleList;
class TwMainWindowController;
class wxActivityIndicator;

class TwPhotoSourceListPanel : public wxPanel, private TwPhotoSourceListView {
public:
    enum { ID_MAKE_SITE = wxID_HIGHEST + 300 };

    TwPhotoSourceListPanel(wxWindow* parent, TwPhotoSourceListController& sources, TwMainWindowController& window);
    ~TwPhotoSourceListPanel() override;

    wxTreeCtrl* tree() const { return m_tree; }
    bool spinning() const;
    // The row of "SOURCE" or "SOURCE/ALBUM"; not ok when it is not shown.
    wxTreeItemId itemOf(const wxString& path) const;

private:
    // The icon art of a source's icon name ("photo.tiff", ...).
    static wxBitmap iconFor(const std::string& name, const wxSize& size);

    // TwPhotoSourceListView
    void reloadSources() override;
    void setLoading(bool loading) override;
    void setListEnabled(bool enabled) override;
    void deselectAll() override;

    TwPhotoSourceTree nodeOf(const wxTreeItemId& item) const;
    // The row showing node, searched below parent.
    wxTreeItemId itemOfNode(const TwPhotoSourceTree& node, const wxTreeItemId& parent) const;
    // The row's names from its source down, which outlive the row.
    wxString rowKey(const wxTreeItemId& item) const;
    void addNode(const wxTreeItemId& parent, const TwPhotoSourceTree& node);
    void rememberRows(const wxTreeItemId& parent);
    void onSelectionChanged(wxTreeEvent& event);
    void onItemMenu(wxTreeEvent& event);
    void onBeginDrag(wxTreeEvent& event);
    // The rows a screen reader is given: the shown ones, top to bottom.
    std::vector<wxTreeItemId> shownRows() const;
    int shownRowOf(const wxTreeItemId& item) const;
    void makeAccessible();

    TwPhotoSourceListController& m_sources;
    TwMainWindowController& m_window;
    wxTreeCtrl* m_tree = nullptr;
    wxActivityIndicator* m_spinner = nullptr;
    bool m_quiet = false;  // the list changes itself: no selection events
    std::set<wxString> m_shownRows;     // rows with rows below them, by key
    std::set<wxString> m_expandedRows;  // of those, the open ones
    std::unique_ptr<TwAccessibleList> m_accessible;
};
