/*
 * Shows the photo sources as a tree control whose rows carry their source node, and serves as the
 * controller's view. The controller calls reloadSources, setLoading, setListEnabled and
 * deselectAll, and the panel reports selections, menus and drags back to it or to the window
 * controller. Each reload records which rows with children were open, rebuilds the rows from the
 * controller's roots, reopens them by a key made of row names, and restores the controller's
 * selected row. m_quiet keeps the panel's own changes from being reported as user choices. Screen
 * readers get the rows currently shown, recounted on every query.
 */
#include "TwPhotoSourceListPanel.h"

#include "TwAccessibleList.h"
#include "TwMainWindowController.h"
#include "TwPhotoDragPayload.h"

#include <wx/activityindicator.h>
#include <wx/artprov.h>
#include <wx/dnd.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

// The icon side in device-independent pixels, scaled for the screen by FromDIP.
constexpr int kIconSide = 18;

// The sources' icon names, drawn with the desktop theme's art.
struct IconArt {
    const char* name;
    const char* themeIcon;
    const char* fallback;
};
// Order matters: the constructor adds the images in this order, and addNode uses a name's position
// here as its image index.
constexpr IconArt kIcons[] = {
    {"photo.tiff", "image-x-generic", wxART_NORMAL_FILE},
    {"photos.tiff", "folder-pictures", wxART_FOLDER},
    {"last12months.tiff", "x-office-calendar", wxART_FOLDER},
    {"lastImport.tiff", "document-open-recent", wxART_FOLDER},
    {"folder.tiff", "folder", wxART_FOLDER},
    {"warning.tiff", "dialog-warning", wxART_WARNING},
};

// Attached to each row so that nodeOf can map a row back to its source node.
class NodeData : public wxTreeItemData {
public:
    explicit NodeData(TwPhotoSourceTree node) : node(std::move(node)) {}
    TwPhotoSourceTree node;
};

}  // namespace

wxBitmap TwPhotoSourceListPanel::iconFor(const std::string& name, const wxSize& size) {
    // Uses the desktop theme's icon when there is one, otherwise the stock art. A name not in
    // kIcons gives the null bitmap.
    for (const IconArt& art : kIcons) {
        if (name != art.name) continue;
        const wxBitmap themed = wxArtProvider::GetBitmap(art.themeIcon, wxART_LIST, size);
        if (themed.IsOk()) return themed;
        return wxArtProvider::GetBitmap(art.fallback, wxART_LIST, size);
    }
    return wxNullBitmap;
}

TwPhotoSourceListPanel::TwPhotoSourceListPanel(wxWindow* parent, TwPhotoSourceListController& sources,
                                               TwMainWindowController& window)
    : wxPanel(parent), m_sources(sources), m_window(window) {
    // The root is hidden, so each source's top node shows as a top-level row. With single
    // selection, the accessible callbacks below only ever deal with one selected row.
    m_tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_SINGLE | wxTR_FULL_ROW_HIGHLIGHT |
                                wxBORDER_NONE);
    m_tree->SetName("photoSources");
    auto* images = new wxImageList(FromDIP(kIconSide), FromDIP(kIconSide));
    for (const IconArt& art : kIcons) images->Add(iconFor(art.name, FromDIP(wxSize(kIconSide, kIconSide))));
    // Assigning hands the image list to the tree, which deletes it.
    m_tree->AssignImageList(images);
    // Every node is added below this hidden root, which carries no NodeData.
    m_tree->AddRoot("root");
    makeAccessible();
    m_spinner = new wxActivityIndicator(this, wxID_ANY, wxDefaultPosition, FromDIP(wxSize(16, 16)));
    m_spinner->SetName("photoSourcesLoading");
    m_spinner->SetToolTip("Looking for photos on this computer");
    m_spinner->Hide();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_spinner, wxSizerFlags().Right().Border(wxALL, FromDIP(4)));
    sizer->Add(m_tree, wxSizerFlags(1).Expand());
    SetSizer(sizer);

    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &TwPhotoSourceListPanel::onSelectionChanged, this);
    m_tree->Bind(wxEVT_TREE_ITEM_MENU, &TwPhotoSourceListPanel::onItemMenu, this);
    m_tree->Bind(wxEVT_TREE_BEGIN_DRAG, &TwPhotoSourceListPanel::onBeginDrag, this);
    // Opening or closing a row changes which rows are shown, so screen readers get the new row
    // list and the selection's new place in it.
    for (const auto type : {wxEVT_TREE_ITEM_EXPANDED, wxEVT_TREE_ITEM_COLLAPSED})
        m_tree->Bind(type, [this](wxTreeEvent& event) {
            if (m_accessible) m_accessible->rowsChanged();
            if (m_accessible) m_accessible->selectionChanged();
            event.Skip();
        });
    m_tree->Bind(wxEVT_TREE_ITEM_GETTOOLTIP, [this](wxTreeEvent& event) {
        // Only rows with a problem text get a tooltip, and it shows that text.
        if (const TwPhotoSourceTree node = nodeOf(event.GetItem()); node && !node->problem.empty())
            event.SetToolTip(node->problem);
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // The album is read now and copied into the deferred call, which runs after the menu event
        // has been handled.
        const TwPhotoSourceTree album = m_sources.rightClickNode();
        if (album) CallAfter([this, album] { m_window.makeSiteWithAlbumClick(*album); });
    }, ID_MAKE_SITE);

    // Registered before the first reload so the controller can call back into this panel. The
    // initial spinner and enabled state are then copied from the controller.
    m_sources.setView(this);
    // While the list is on screen it follows the sources on disk.
    m_sources.watchForChanges();
    reloadSources();
    setLoading(m_sources.isLoading());
    setListEnabled(m_sources.isListEnabled());
}

// The tree sends its last events while it is destroyed, after this.
TwPhotoSourceListPanel::~TwPhotoSourceListPanel() {
    // Unregistered so the controller no longer holds a view that is being destroyed.
    m_sources.setView(nullptr);
    m_accessible.reset();
}

std::vector<wxTreeItemId> TwPhotoSourceListPanel::shownRows() const {
    std::vector<wxTreeItemId> rows;
    // The list is rebuilt on every call, so it always matches the tree's current open and closed
    // rows.
    for (wxTreeItemId item = m_tree->GetFirstVisibleItem(); item.IsOk(); item = m_tree->GetNextVisible(item))
        rows.push_back(item);
    return rows;
}

int TwPhotoSourceListPanel::shownRowOf(const wxTreeItemId& item) const {
    if (!item.IsOk()) return -1;
    const std::vector<wxTreeItemId> rows = shownRows();
    const auto at = std::find(rows.begin(), rows.end(), item);
    // Returns -1 for an invalid item or one not among the shown rows. The search is linear.
    return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
}

// wx draws this tree itself: screen readers are given its shown rows.
void TwPhotoSourceListPanel::makeAccessible() {
    // Each callback recomputes the shown rows, so an index always refers to the tree as it is at
    // the time of the query. An index past the end yields an invalid item, empty text and an empty
    // rectangle.
    const auto row = [this](std::size_t index) {
        const std::vector<wxTreeItemId> rows = shownRows();
        return index < rows.size() ? rows[index] : wxTreeItemId();
    };
    m_accessible = std::make_unique<TwAccessibleList>(
        *m_tree,
        TwAccessibleRows{
            [this] { return shownRows().size(); },
            [this, row](std::size_t index) {
                const wxTreeItemId item = row(index);
                return item.IsOk() ? m_tree->GetItemText(item) : wxString();
            },
            [this, row](std::size_t index) {
                const TwPhotoSourceTree node = nodeOf(row(index));
                return node && !node->problem.empty() ? wxString(node->problem) : wxString();
            },
            [this] {
                // The set holds at most the one selected row. It is empty when that row is hidden
                // inside a closed row.
                const int selected = shownRowOf(m_tree->GetSelection());
                return selected >= 0 ? std::set<std::size_t>{static_cast<std::size_t>(selected)}
                                     : std::set<std::size_t>{};
            },
            [this] { return shownRowOf(m_tree->GetFocusedItem()); },
            [this, row](std::size_t index) {
                wxRect rect;
                const wxTreeItemId item = row(index);
                if (item.IsOk()) m_tree->GetBoundingRect(item, rect);
                return rect;
            },
            [this, row](std::set<std::size_t> rows) {
                // Only the first requested row is selected, since the tree allows one.
                if (!rows.empty() && row(*rows.begin()).IsOk()) m_tree->SelectItem(row(*rows.begin()));
            },
            [this, row](std::size_t index) {
                const wxTreeItemId item = row(index);
                // Returns -1 for a row without children, 1 when it is open, and 0 when it is
                // closed.
                if (!item.IsOk() || !m_tree->ItemHasChildren(item)) return -1;
                return m_tree->IsExpanded(item) ? 1 : 0;
            },
        },
        "Photos on this computer", "Albums and folders of photos; choosing one shows its photos");
}

bool TwPhotoSourceListPanel::spinning() const { return m_spinner->IsShown(); }

TwPhotoSourceTree TwPhotoSourceListPanel::nodeOf(const wxTreeItemId& item) const {
    if (!item.IsOk()) return nullptr;
    // Rows without NodeData, such as the hidden root, give null.
    const auto* data = dynamic_cast<const NodeData*>(m_tree->GetItemData(item));
    return data ? data->node : nullptr;
}

wxTreeItemId TwPhotoSourceListPanel::itemOf(const wxString& path) const {
    const TwPhotoSourceTree wanted = m_sources.findAlbum(path);
    // The controller resolves the path to a node, then the tree is searched depth first for the
    // row holding that exact node. A node with no row gives an invalid item.
    return wanted ? itemOfNode(wanted, m_tree->GetRootItem()) : wxTreeItemId();
}

wxTreeItemId TwPhotoSourceListPanel::itemOfNode(const TwPhotoSourceTree& node, const wxTreeItemId& parent) const {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(parent, cookie); item.IsOk(); item = m_tree->GetNextChild(parent, cookie)) {
        if (nodeOf(item) == node) return item;
        if (const wxTreeItemId inner = itemOfNode(node, item); inner.IsOk()) return inner;
    }
    return wxTreeItemId();
}

wxString TwPhotoSourceListPanel::rowKey(const wxTreeItemId& item) const {
    wxString key;
    // Example: folder Trips inside source Pictures gives "Pictures\nTrips\n". Each name is
    // prepended on the way up, and the loop stops below the hidden root. Sibling rows with the
    // same name share a key.
    for (wxTreeItemId row = item; row.IsOk() && row != m_tree->GetRootItem(); row = m_tree->GetItemParent(row))
        key = m_tree->GetItemText(row) + "\n" + key;
    return key;
}

void TwPhotoSourceListPanel::addNode(const wxTreeItemId& parent, const TwPhotoSourceTree& node) {
    int image = -1;
    // The image index is the node's position in kIcons, or -1 (no icon) when its name is not
    // there.
    for (std::size_t i = 0; i < std::size(kIcons); ++i)
        if (node->image == kIcons[i].name) image = static_cast<int>(i);
    const wxTreeItemId item = m_tree->AppendItem(parent, node->name, image, image, new NodeData(node));
    wxFont font = GetFont();
    const bool header = parent == m_tree->GetRootItem();
    // Rows directly under the hidden root are the sources' headers: one point smaller, never below
    // 7, and bold.
    if (header) {
        font.SetPointSize(std::max(7, font.GetPointSize() - 1));
        font.MakeBold();
    }
    m_tree->SetItemFont(item, font);
    // A source that cannot be read is greyed, its reason too.
    if (!node->problem.empty()) m_tree->SetItemTextColour(item, wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    // Children are added first, so the row has something to open when Expand runs.
    for (const TwPhotoSourceTree& child : node->children) addNode(item, child);
    if (node->children.empty()) return;
    // Sources open at first, folders inside them closed; after that each
    // row stays as the user left it.
    const wxString key = rowKey(item);
    // A row seen in an earlier reload opens only if it was open then; a new row opens only when it
    // is a header. Example: a folder the user closed stays closed after the sources are read
    // again.
    if (m_shownRows.count(key) ? m_expandedRows.count(key) > 0 : header) m_tree->Expand(item);
}

void TwPhotoSourceListPanel::rememberRows(const wxTreeItemId& parent) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = m_tree->GetFirstChild(parent, cookie); item.IsOk(); item = m_tree->GetNextChild(parent, cookie)) {
        // Only rows with children have an open or closed state worth keeping. Closed rows are
        // still walked, so the state of the rows inside them is kept too.
        if (!m_tree->ItemHasChildren(item)) continue;
        const wxString key = rowKey(item);
        m_shownRows.insert(key);
        if (m_tree->IsExpanded(item)) m_expandedRows.insert(key);
        else m_expandedRows.erase(key);
        rememberRows(item);
    }
}

// --- what the controller says ------------------------------------------------------

void TwPhotoSourceListPanel::reloadSources() {
    // Deleting and reselecting rows fires selection events; m_quiet keeps them from reaching the
    // controller as user choices.
    m_quiet = true;
    m_tree->Freeze();
    // This must run before the rows are deleted, or their open state is lost.
    rememberRows(m_tree->GetRootItem());
    m_tree->DeleteChildren(m_tree->GetRootItem());
    for (const TwPhotoSourceTree& root : m_sources.roots()) addNode(m_tree->GetRootItem(), root);
    // A source arriving or read again keeps the row the user chose.
    if (const TwPhotoSourceTree& selected = m_sources.selectedNode()) {
        if (const wxTreeItemId item = itemOfNode(selected, m_tree->GetRootItem()); item.IsOk()) {
            // EnsureVisible opens the row's parents, so the chosen row shows even inside a closed
            // folder.
            m_tree->EnsureVisible(item);
            m_tree->SelectItem(item);
        }
    }
    m_tree->Thaw();
    m_quiet = false;
    // Screen readers are told after Thaw, with the rebuilt rows in place.
    if (m_accessible) m_accessible->rowsChanged();
    if (m_accessible) m_accessible->selectionChanged();
}

void TwPhotoSourceListPanel::setLoading(bool loading) {
    m_spinner->Show(loading);
    if (loading) m_spinner->Start();
    else m_spinner->Stop();
    // Layout lets the sizer give up or take back the spinner's space, since a hidden window takes
    // no room in a sizer.
    Layout();
}

void TwPhotoSourceListPanel::setListEnabled(bool enabled) { m_tree->Enable(enabled); }

void TwPhotoSourceListPanel::deselectAll() {
    m_quiet = true;
    // Quiet, so clearing the tree is not reported back to the controller that asked for it.
    m_tree->UnselectAll();
    m_quiet = false;
}

// --- the user's actions -------------------------------------------------------------

void TwPhotoSourceListPanel::onSelectionChanged(wxTreeEvent& event) {
    // Screen readers are told even about the panel's own changes; only the controller is spared
    // them.
    if (m_accessible) m_accessible->selectionChanged();
    if (m_quiet) return;
    const TwPhotoSourceTree node = nodeOf(event.GetItem());
    // Nothing is reported for a row without a node, or for the node the controller already has
    // selected.
    if (!node || node == m_sources.selectedNode()) return;
    m_sources.outlineViewSelectionDidChange(node);
}

void TwPhotoSourceListPanel::onItemMenu(wxTreeEvent& event) {
    if (!m_sources.setRightClickNode(nodeOf(event.GetItem()))) return;  // roots of catalogues have none
    // The menu's command is handled by the ID_MAKE_SITE binding in the constructor, which reads
    // the node stored above.
    wxMenu menu;
    menu.Append(ID_MAKE_SITE, "&Make Site from Album...", "Make a new site with the album's first 20 photos");
    // The event point is in the tree's coordinates; adding the tree's position gives the panel's
    // coordinates, where the menu pops up.
    PopupMenu(&menu, m_tree->GetPosition() + event.GetPoint());
}

void TwPhotoSourceListPanel::onBeginDrag(wxTreeEvent& event) {
    const TwPhotoSourceTree node = nodeOf(event.GetItem());
    if (!node) return;
    // The window controller builds the payload from the album's data. When there is none, no drag
    // starts.
    const std::optional<wxString> payload = m_window.dragPayloadForAlbum(node->dataPointer);
    if (!payload) return;
    // The payload goes out as UTF-8 bytes under the private photo format, the same format
    // SiteDropTarget reads back with FromUTF8.
    wxCustomDataObject data{wxDataFormat(kTwPhotoDragFormat)};
    const wxScopedCharBuffer bytes = payload->utf8_str();
    data.SetData(bytes.length(), bytes.data());
    wxDropSource source(data, m_tree);
    // Only copying is offered, so a drop never removes the album.
    source.DoDragDrop(wxDrag_CopyOnly);
}
