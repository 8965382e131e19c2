/*
 * Shows the controller's rows in a one-column list: row 0 is a heading and every other row is a
 * site. The controller owns the rows and the selection. reload rebuilds the whole list from it,
 * and user actions (selecting, renaming, deleting, menu commands, drops) are passed to the
 * controller, mostly through CallAfter, so they run once the list's own event has finished.
 * m_reloading stops the selection events of a rebuild from being sent back. Screen readers get the
 * rows through an accessible list attached to the window that draws them.
 */
#include "TwSiteListPanel.h"

#include "TwAccessibleList.h"
#include "TwDataFolder.h"
#include "TwMainWindowController.h"
#include "TwPhotoDragPayload.h"

#include <wx/artprov.h>
#include <wx/dnd.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace fs = std::filesystem;

namespace {

// Files from the file manager, or photos from the grid (private data),
// dropped onto a site row. Plain text is not taken at all.
class SiteDropTarget : public wxDropTarget {
public:
    SiteDropTarget(wxListCtrl* list, TwMainWindowController& controller) : m_list(list), m_controller(controller) {
        auto* composite = new wxDataObjectComposite();
        // The private photo format is added as the preferred one, so a drag offering both formats
        // is read as photos. The composite owns both data objects, and the target owns the
        // composite.
        composite->Add(m_private = new wxCustomDataObject(wxDataFormat(kTwPhotoDragFormat)), true);
        composite->Add(m_files = new wxFileDataObject());
        SetDataObject(composite);
    }
    int rowAt(wxCoord x, wxCoord y) const {
        int flags = 0;
        const long row = m_list->HitTest(wxPoint(x, y), flags);
        // Returns -1 unless the point is on an item.
        return (flags & wxLIST_HITTEST_ONITEM) ? static_cast<int>(row) : -1;
    }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override {
        const int row = rowAt(x, y);
        // Only the row under the pointer is marked and every other row's drop highlight is
        // cleared, so moving between rows leaves a single mark.
        for (long i = 0; i < m_list->GetItemCount(); ++i)
            m_list->SetItemState(i, i == row ? wxLIST_STATE_DROPHILITED : 0, wxLIST_STATE_DROPHILITED);
        // Wherever siteAtRow finds no site, the drag is refused.
        return m_controller.siteAtRow(row) ? wxDragCopy : wxDragNone;
    }
    void OnLeave() override {
        for (long i = 0; i < m_list->GetItemCount(); ++i) m_list->SetItemState(i, 0, wxLIST_STATE_DROPHILITED);
    }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override {
        // The highlight is cleared first, whether or not the drop is taken.
        OnLeave();
        const int row = rowAt(x, y);
        // GetData fills the composite with the dropped data; if that fails the drop is refused.
        if (!m_controller.siteAtRow(row) || !GetData()) return wxDragNone;
        auto* composite = static_cast<wxDataObjectComposite*>(GetDataObject());
        TwDropData drop;
        // GetReceivedFormat tells which of the two data objects was filled.
        if (composite->GetReceivedFormat() == wxDataFormat(kTwPhotoDragFormat)) {
            drop.photoDrag = wxString::FromUTF8(static_cast<const char*>(m_private->GetData()), m_private->GetSize());
        } else {
            for (const wxString& name : m_files->GetFilenames()) drop.files.push_back(TwStringToPath(name));
        }
        // Alerts must not run inside the drop handler.
        TwMainWindowController& controller = m_controller;
        // The lambda captures the controller by reference and a copy of the drop, so it does not
        // depend on this target still existing when it runs.
        m_list->CallAfter([&controller, row, drop] { controller.dropOnRow(row, drop); });
        return wxDragCopy;
    }

private:
    wxListCtrl* m_list;
    TwMainWindowController& m_controller;
    wxCustomDataObject* m_private = nullptr;
    wxFileDataObject* m_files = nullptr;
};

}  // namespace

TwSiteListPanel::TwSiteListPanel(wxWindow* parent, TwMainWindowController& controller)
    : wxPanel(parent), m_controller(controller) {
    // With report mode and no header the list has a single column. Label editing is enabled for
    // the whole list and vetoed per row in onBeginEdit.
    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS | wxBORDER_NONE);
    m_list->SetName("siteList");
    m_list->InsertColumn(0, "Sites");
    // The only image, index 0, is the folder icon that every site row uses.
    auto* images = new wxImageList(FromDIP(18), FromDIP(18));
    images->Add(wxArtProvider::GetBitmap(wxART_FOLDER, wxART_LIST, FromDIP(wxSize(18, 18))));
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
    // The list takes ownership of the drop target.
    m_list->SetDropTarget(new SiteDropTarget(m_list, controller));
    makeAccessible();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, wxSizerFlags(1).Expand());
    SetSizer(sizer);

    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, &TwSiteListPanel::onSelected, this);
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, &TwSiteListPanel::onDeselected, this);
    m_list->Bind(wxEVT_LIST_BEGIN_LABEL_EDIT, &TwSiteListPanel::onBeginEdit, this);
    m_list->Bind(wxEVT_LIST_END_LABEL_EDIT, &TwSiteListPanel::onEndEdit, this);
    m_list->Bind(wxEVT_LIST_KEY_DOWN, &TwSiteListPanel::onKey, this);
    m_list->Bind(wxEVT_CONTEXT_MENU, &TwSiteListPanel::onContextMenu, this);
    m_list->Bind(wxEVT_SIZE, &TwSiteListPanel::onSize, this);
    m_list->Bind(wxEVT_LIST_ITEM_FOCUSED, [this](wxListEvent& event) {
        if (m_accessible) m_accessible->selectionChanged();
        event.Skip();
    });
    // Menu commands are bound on the panel because showMenu pops the menu up on the panel.
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { beginEditing(m_controller.rightClickRow()); }, ID_RENAME);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // editWebsiteClick and publishClick take no row, so the right-clicked row is made the
        // selection first.
        m_controller.selectRow(m_controller.rightClickRow());
        m_controller.editWebsiteClick();
    }, ID_EDIT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        m_controller.selectRow(m_controller.rightClickRow());
        m_controller.publishClick();
    }, ID_PUBLISH);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { m_controller.deleteRightClickedSite(); }, ID_DELETE);
}

// The rows' window sends its last events while it is destroyed, after this.
TwSiteListPanel::~TwSiteListPanel() { m_accessible.reset(); }

// GTK's list is not used here: wx draws the rows in a window of its own,
// which screen readers are given as a list of the rows.
void TwSiteListPanel::makeAccessible() {
    // The first child is the window that draws the rows; the list itself is used when it has no
    // children.
    wxWindow* rows = m_list->GetChildren().empty() ? m_list : m_list->GetChildren().front();
    const auto focused = [this] { return static_cast<int>(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)); };
    m_accessible = std::make_unique<TwAccessibleList>(
        *rows,
        TwAccessibleRows{
            [this] { return static_cast<std::size_t>(m_list->GetItemCount()); },
            [this](std::size_t row) { return m_list->GetItemText(static_cast<long>(row)); },
            [this](std::size_t row) {
                // Row 0 is the heading and the count leaves it out. With 4 rows, row 2 is
                // described as site 2 of 3.
                const int sites = m_list->GetItemCount() - 1;
                return row == 0 ? wxString("heading")
                                : wxString::Format("site %zu of %d", row, sites);
            },
            [this] {
                const int row = m_controller.selectedRow();
                // The heading is never reported as selected, and -1 gives an empty set.
                return row >= 1 ? std::set<std::size_t>{static_cast<std::size_t>(row)} : std::set<std::size_t>{};
            },
            focused,
            [this](std::size_t row) {
                wxRect rect;
                m_list->GetItemRect(static_cast<long>(row), rect);
                return rect;
            },
            [this](std::set<std::size_t> rows) {
                m_controller.selectRow(rows.empty() ? -1 : static_cast<int>(*rows.begin()));
                // Reloaded so the list shows the selection the controller actually kept.
                reload();
            },
            {},
        },
        "Sites", "Your sites; F2 renames the selected site, Delete deletes it");
}

void TwSiteListPanel::reload() {
    // Deleting and inserting items fires selection events, which onSelected and onDeselected
    // ignore while this is set.
    m_reloading = true;
    m_list->Freeze();
    m_list->DeleteAllItems();
    const int rows = m_controller.rowCount();
    for (int row = 0; row < rows; ++row) {
        // Row 0 gets no icon; every site gets the folder image.
        const long at = m_list->InsertItem(row, m_controller.rowTitle(row), row == 0 ? -1 : 0);
        wxFont font = GetFont();
        if (row == 0) {
            // The heading is one point smaller (never below 7) and bold; sites are one point
            // larger.
            font.SetPointSize(std::max(7, font.GetPointSize() - 1));
            font.MakeBold();
        } else {
            font.SetPointSize(font.GetPointSize() + 1);
        }
        m_list->SetItemFont(at, font);
    }
    const int selected = m_controller.selectedRow();
    // Only a site row is selected and focused. The heading never is, and -1 leaves nothing
    // selected.
    if (selected >= 1) {
        m_list->SetItemState(selected, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        m_list->EnsureVisible(selected);
    }
    // The single column is stretched to the list's width so labels are not cut short.
    m_list->SetColumnWidth(0, m_list->GetClientSize().x);
    m_list->Thaw();
    m_reloading = false;
    if (m_accessible) m_accessible->rowsChanged();
    if (m_accessible) m_accessible->selectionChanged();
}

void TwSiteListPanel::onSize(wxSizeEvent& event) {
    // Keeps the column at least 60 DIP wide, even when the list is narrower.
    m_list->SetColumnWidth(0, std::max(FromDIP(60), m_list->GetClientSize().x));
    event.Skip();
}

void TwSiteListPanel::beginEditing(int row) {
    // Only site rows are edited. The edit starts after the current event, and the row is checked
    // again, since the list may have been rebuilt by then.
    if (!m_controller.siteAtRow(row)) return;
    CallAfter([this, row] {
        if (row < m_list->GetItemCount()) m_list->EditLabel(row);
    });
}

void TwSiteListPanel::onSelected(wxListEvent& event) {
    if (m_reloading) return;
    const int row = static_cast<int>(event.GetIndex());
    // The controller is told of every row, the heading included. For the heading, a deferred
    // reload then rebuilds the list, and because reload selects only rows from 1 up, the heading
    // ends up unselected.
    m_controller.selectRow(row);
    if (m_accessible) m_accessible->selectionChanged();
    // The header takes no selection.
    if (row == 0) CallAfter([this] { reload(); });
}

void TwSiteListPanel::onDeselected(wxListEvent&) {
    if (m_reloading) return;
    // Moving to another row deselects first: look once events settled.
    CallAfter([this] {
        // The controller loses its selection only when no row is selected after the pending
        // events. A move to another row ends with one row selected, so nothing changes here.
        if (!m_reloading && m_list->GetSelectedItemCount() == 0) m_controller.selectRow(-1);
    });
}

void TwSiteListPanel::onBeginEdit(wxListEvent& event) {
    // Only rows where the controller has a site can be renamed.
    if (!m_controller.siteAtRow(static_cast<int>(event.GetIndex()))) event.Veto();
}

void TwSiteListPanel::onEndEdit(wxListEvent& event) {
    event.Veto();  // the list shows what the controller decides
    if (event.IsEditCancelled()) return;
    // For a finished edit, the controller renames the site and the list is rebuilt to show the
    // resulting name, both after the edit event is over.
    const int row = static_cast<int>(event.GetIndex());
    const wxString typed = event.GetLabel();
    CallAfter([this, row, typed] {
        m_controller.renameSiteAtRow(row, typed);
        reload();
    });
}

void TwSiteListPanel::onKey(wxListEvent& event) {
    switch (event.GetKeyCode()) {
        case WXK_DELETE:
        case WXK_BACK:
        case WXK_NUMPAD_DELETE:
            // Deletion is deferred past the key event; the controller acts on its own selected
            // row.
            CallAfter([this] { m_controller.deleteSelectedSite(); });
            return;
        case WXK_F2:
            // F2 renames the selected row; beginEditing ignores it unless the row is a site.
            beginEditing(m_controller.selectedRow());
            return;
        default:
            // Other keys go on to the list, so its own navigation still works.
            event.Skip();
    }
}

void TwSiteListPanel::onContextMenu(wxContextMenuEvent& event) {
    wxPoint where = event.GetPosition();
    int row = -1;
    if (where == wxDefaultPosition) {  // the menu key
        // From the keyboard, the menu opens below the selected row, or at the list's top left when
        // there is no selection or its rectangle is unknown.
        row = m_controller.selectedRow();
        wxRect rect;
        if (row >= 0 && m_list->GetItemRect(row, rect)) where = rect.GetBottomLeft();
        else where = wxPoint(0, 0);
    } else {
        where = m_list->ScreenToClient(where);
        // From the mouse, the screen position is made relative to the list and hit-tested; the row
        // is -1 when the point is off every item.
        int flags = 0;
        const long hit = m_list->HitTest(where, flags);
        row = (flags & wxLIST_HITTEST_ONITEM) ? static_cast<int>(hit) : -1;
    }
    showMenu(row, where);
}

void TwSiteListPanel::showMenu(int row, const wxPoint& where) {
    // Stored before the check so the menu's commands can read rightClickRow later.
    m_controller.setRightClickRow(row);
    if (!m_controller.rowHasContextMenu(row)) return;  // not for the header or empty space
    wxMenu menu;
    menu.Append(ID_RENAME, "&Rename");
    menu.Append(ID_EDIT, "&Edit Site...");
    menu.Append(ID_PUBLISH, "&Publish...");
    menu.AppendSeparator();
    menu.Append(ID_DELETE, "&Delete Site...");
    // where is relative to the list; adding the list's position gives the panel coordinates that
    // PopupMenu expects.
    PopupMenu(&menu, m_list->GetPosition() + where);
}
