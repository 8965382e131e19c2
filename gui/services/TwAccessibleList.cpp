/*
 * Gives a self-drawn GTK window an ATK list that a screen reader can walk. The widget's class has
 * its get_accessible hooked, so a widget carrying an Impl in its qdata answers with a custom list
 * object whose children are cell objects made on demand, one per row. Both object types read every
 * answer live from the TwAccessibleRows callbacks, so names, states and extents follow the window
 * without being copied. Each object points back to its Impl through owner. Clearing owner makes
 * cells defunct and the list empty while a screen reader may still hold them. The window calls
 * rowsChanged and selectionChanged so stale cells are dropped and focus and selection moves are
 * announced.
 */
#include "TwAccessibleList.h"

#include <wx/window.h>

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <utility>
#include <vector>

using Impl = TwAccessibleList::Impl;

struct TwAccessibleList::Impl {
    Impl(wxWindow& window, TwAccessibleRows rows, const wxString& name, const wxString& description)
        : window(window), rows(std::move(rows)), name(name.utf8_str()), description(description.utf8_str()) {}
    ~Impl();

    AtkObject* accessible();
    AtkObject* cell(std::size_t row);
    AtkObject* existingCell(int row) const;
    bool isRow(int row) const { return row >= 0 && static_cast<std::size_t>(row) < rows.count(); }
    void dropCells();

    wxWindow& window;
    TwAccessibleRows rows;
    std::string name;
    std::string description;
    // The GTK widget that carries the qdata. It is null when the window had no connect widget, and
    // then nothing is hooked.
    GtkWidget* widget = nullptr;
    AtkObject* list = nullptr;       // made when first asked for
    std::vector<AtkObject*> cells;  // by row, made when first asked for
    // The focus row and the selection selectionChanged last announced, compared with the callbacks
    // so only changes are signalled.
    int lastFocus = -1;
    std::set<std::size_t> lastSelection;
};

// --- GObject types: the list and its cells ----------------------------------------

namespace {

// The parent struct comes first so a pointer to the GObject can be reinterpreted as this struct,
// as listOwner and asCell do.
struct TwListAccessible {
    GtkWidgetAccessible parent;
    Impl* owner;
};
struct TwListAccessibleClass {
    GtkWidgetAccessibleClass parent;
};
struct TwCellAccessible {
    AtkObject parent;
    Impl* owner;
    gint row;
    gchar* name;  // what get_name last returned, owned
    gchar* description;
};
struct TwCellAccessibleClass {
    AtkObjectClass parent;
};

Impl* listOwner(gpointer object) { return reinterpret_cast<TwListAccessible*>(object)->owner; }
TwCellAccessible* asCell(gpointer object) { return reinterpret_cast<TwCellAccessible*>(object); }

// The n-th selected row; -1 when there are fewer.
int nthSelected(const Impl& owner, gint n) {
    // Sets iterate in ascending order: with selection {2, 5, 9}, n = 1 gives row 5 and n = 3 gives
    // -1.
    const std::set<std::size_t> selection = owner.rows.selection();
    if (n < 0 || static_cast<std::size_t>(n) >= selection.size()) return -1;
    return static_cast<int>(*std::next(selection.begin(), n));
}

// The list.
void tw_list_accessible_selection_init(AtkSelectionIface* iface);
G_DEFINE_TYPE_WITH_CODE(TwListAccessible, tw_list_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_SELECTION, tw_list_accessible_selection_init))

gint listChildren(AtkObject* object) {
    const Impl* owner = listOwner(object);
    return owner ? static_cast<gint>(owner->rows.count()) : 0;
}

AtkObject* listRefChild(AtkObject* object, gint row) {
    Impl* owner = listOwner(object);
    if (!owner || !owner->isRow(row)) return nullptr;
    // ATK's ref_child gives the caller its own reference; the cells vector keeps the reference
    // g_object_new made.
    return ATK_OBJECT(g_object_ref(owner->cell(static_cast<std::size_t>(row))));
}

AtkStateSet* listStates(AtkObject* object) {
    // Chains to GTK's widget states, then adds that children are managed and that several rows can
    // be selected.
    AtkStateSet* states = ATK_OBJECT_CLASS(tw_list_accessible_parent_class)->ref_state_set(object);
    atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
    atk_state_set_add_state(states, ATK_STATE_MULTISELECTABLE);
    return states;
}

void tw_list_accessible_class_init(TwListAccessibleClass* type) {
    AtkObjectClass* atk = ATK_OBJECT_CLASS(type);
    atk->get_n_children = listChildren;
    atk->ref_child = listRefChild;
    atk->ref_state_set = listStates;
}

// owner stays null until Impl::accessible sets it and goes back to null when the Impl is
// destroyed; every callback checks it.
void tw_list_accessible_init(TwListAccessible* list) { list->owner = nullptr; }

gboolean selectionChange(AtkSelection* selection, const std::function<bool(std::set<std::size_t>&)>& change) {
    Impl* owner = listOwner(selection);
    // Without a select callback every selection request is refused. The change works on a copy of
    // the current selection, and the whole new set goes to select, so the window decides what
    // really changes.
    if (!owner || !owner->rows.select) return FALSE;
    std::set<std::size_t> rows = owner->rows.selection();
    if (!change(rows)) return FALSE;
    owner->rows.select(std::move(rows));
    return TRUE;
}

void tw_list_accessible_selection_init(AtkSelectionIface* iface) {
    // Here row is a row index; a row outside the current count is refused.
    iface->add_selection = [](AtkSelection* selection, gint row) {
        return selectionChange(selection, [selection, row](std::set<std::size_t>& rows) {
            if (!listOwner(selection)->isRow(row)) return false;
            rows.insert(static_cast<std::size_t>(row));
            return true;
        });
    };
    // Here n counts among the selected rows, not all rows: with {2, 5, 9}, n = 2 unselects row 9.
    iface->remove_selection = [](AtkSelection* selection, gint n) {
        return selectionChange(selection, [selection, n](std::set<std::size_t>& rows) {
            const int row = nthSelected(*listOwner(selection), n);
            if (row < 0) return false;
            rows.erase(static_cast<std::size_t>(row));
            return true;
        });
    };
    iface->clear_selection = [](AtkSelection* selection) {
        return selectionChange(selection, [](std::set<std::size_t>& rows) {
            rows.clear();
            return true;
        });
    };
    iface->select_all_selection = [](AtkSelection* selection) {
        return selectionChange(selection, [selection](std::set<std::size_t>& rows) {
            for (std::size_t row = 0; row < listOwner(selection)->rows.count(); ++row) rows.insert(row);
            return true;
        });
    };
    iface->ref_selection = [](AtkSelection* selection, gint n) -> AtkObject* {
        Impl* owner = listOwner(selection);
        const int row = owner ? nthSelected(*owner, n) : -1;
        return row < 0 ? nullptr : ATK_OBJECT(g_object_ref(owner->cell(static_cast<std::size_t>(row))));
    };
    iface->get_selection_count = [](AtkSelection* selection) -> gint {
        const Impl* owner = listOwner(selection);
        return owner ? static_cast<gint>(owner->rows.selection().size()) : 0;
    };
    iface->is_child_selected = [](AtkSelection* selection, gint row) -> gboolean {
        const Impl* owner = listOwner(selection);
        return owner && owner->isRow(row) && owner->rows.selection().count(static_cast<std::size_t>(row)) > 0;
    };
}

// A cell: one row, asked for its name and state each time (captions change).
void tw_cell_accessible_component_init(AtkComponentIface* iface);
G_DEFINE_TYPE_WITH_CODE(TwCellAccessible, tw_cell_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, tw_cell_accessible_component_init))

// The cell's row while it is still one of the shown rows; -1 after.
int liveRow(AtkObject* object) {
    // The cell is dead once dropCells cleared its owner or the rows shrank below its index; either
    // way it gives -1.
    const TwCellAccessible* cell = asCell(object);
    return cell->owner && cell->owner->isRow(cell->row) ? cell->row : -1;
}

const gchar* cellText(gchar*& kept, const std::string& text) {
    // get_name's result is not freed by the caller, so the string must outlive the call. Each call
    // frees the previous copy and keeps the new one until the next call or finalize.
    g_free(kept);
    kept = g_strdup(text.c_str());
    return kept;
}

const gchar* cellName(AtkObject* object) {
    TwCellAccessible* cell = asCell(object);
    const int row = liveRow(object);
    if (row < 0) return "";
    return cellText(cell->name, cell->owner->rows.name(static_cast<std::size_t>(row)).utf8_str().data());
}

const gchar* cellDescription(AtkObject* object) {
    TwCellAccessible* cell = asCell(object);
    const int row = liveRow(object);
    if (row < 0 || !cell->owner->rows.description) return "";
    return cellText(cell->description, cell->owner->rows.description(static_cast<std::size_t>(row)).utf8_str().data());
}

AtkObject* cellParent(AtkObject* object) {
    const TwCellAccessible* cell = asCell(object);
    return cell->owner ? cell->owner->list : nullptr;
}

gint cellIndex(AtkObject* object) { return liveRow(object); }

AtkStateSet* cellStates(AtkObject* object) {
    AtkStateSet* states = atk_state_set_new();
    const int row = liveRow(object);
    if (row < 0) {
        // A dead cell reports only DEFUNCT and none of the states below.
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    const Impl& owner = *asCell(object)->owner;
    for (const AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SELECTABLE,
                                     ATK_STATE_FOCUSABLE})
        atk_state_set_add_state(states, state);
    const auto at = static_cast<std::size_t>(row);
    // SHOWING needs the row's rect to overlap the client area, so a row scrolled out of view is
    // visible but not showing.
    if (owner.rows.rect(at).Intersects(wxRect(owner.window.GetClientSize())))
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    if (owner.rows.selection().count(at)) atk_state_set_add_state(states, ATK_STATE_SELECTED);
    // FOCUSED needs both the keyboard's row and the window's own focus, matching what
    // selectionChanged announces.
    if (owner.rows.focus() == row && owner.window.HasFocus()) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    // With no expanded callback, or -1 from it, the row gets no expandable states.
    if (const int open = owner.rows.expanded ? owner.rows.expanded(at) : -1; open >= 0) {
        atk_state_set_add_state(states, ATK_STATE_EXPANDABLE);
        atk_state_set_add_state(states, open ? ATK_STATE_EXPANDED : ATK_STATE_COLLAPSED);
    }
    return states;
}

void cellFinalize(GObject* object) {
    g_free(asCell(object)->name);
    g_free(asCell(object)->description);
    // The kept strings are freed before chaining, since the parent finalize ends the object.
    G_OBJECT_CLASS(tw_cell_accessible_parent_class)->finalize(object);
}

void tw_cell_accessible_class_init(TwCellAccessibleClass* type) {
    G_OBJECT_CLASS(type)->finalize = cellFinalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(type);
    atk->get_name = cellName;
    atk->get_description = cellDescription;
    atk->get_parent = cellParent;
    atk->get_index_in_parent = cellIndex;
    atk->ref_state_set = cellStates;
}

void tw_cell_accessible_init(TwCellAccessible* cell) {
    cell->owner = nullptr;
    cell->row = -1;
    cell->name = nullptr;
    cell->description = nullptr;
}

void tw_cell_accessible_component_init(AtkComponentIface* iface) {
    iface->get_extents = [](AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
        *x = *y = *width = *height = 0;
        const int row = liveRow(ATK_OBJECT(component));
        if (row < 0) return;
        const wxWindow& window = asCell(component)->owner->window;
        wxRect rect = asCell(component)->owner->rows.rect(static_cast<std::size_t>(row));
        // Client to screen, then for ATK_XY_WINDOW relative to the top-level window. For example,
        // a row at (10, 20) in a window whose client origin is at (100, 200) on screen gives (110,
        // 220); with the top-level at (90, 150) that becomes (20, 70).
        rect.SetPosition(window.ClientToScreen(rect.GetPosition()));
        if (coords == ATK_XY_WINDOW) {
            if (const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(&window)))
                rect.SetPosition(rect.GetPosition() - top->GetScreenPosition());
        }
        *x = rect.x;
        *y = rect.y;
        *width = rect.width;
        *height = rect.height;
    };
}

// --- GTK asks the widget for its accessible object ---------------------------------

// The widget's own accessible object is made by its class; the class is
// given a hook that answers for the widgets that have a list and leaves
// every other widget to the class's own.
using AccessibleFunction = AtkObject* (*)(GtkWidget*);
std::vector<std::pair<GType, AccessibleFunction>>& originalFunctions() {
    static std::vector<std::pair<GType, AccessibleFunction>> functions;
    return functions;
}

GQuark ownerQuark() { return g_quark_from_static_string("folioset-accessible-list"); }

AtkObject* accessibleOf(GtkWidget* widget) {
    if (auto* owner = static_cast<Impl*>(g_object_get_qdata(G_OBJECT(widget), ownerQuark()))) return owner->accessible();
    // The hook sits on a class, so a subclass set up after hooking inherits accessibleOf. Walking
    // up the parent types finds the original stored for the nearest hooked class.
    for (GType type = G_TYPE_FROM_INSTANCE(widget); type != 0; type = g_type_parent(type)) {
        for (const auto& [hooked, original] : originalFunctions())
            if (hooked == type) return original(widget);
    }
    return nullptr;
}

void hookClassOf(GtkWidget* widget) {
    GtkWidgetClass* type = GTK_WIDGET_GET_CLASS(widget);
    // Hooking a class twice would store accessibleOf as its own original and recurse forever.
    if (type->get_accessible == accessibleOf) return;
    originalFunctions().emplace_back(G_TYPE_FROM_CLASS(type), type->get_accessible);
    type->get_accessible = accessibleOf;
}

}  // namespace

// --- the list's owner ----------------------------------------------------------------

AtkObject* Impl::accessible() {
    if (list) return list;
    // The "widget" property ties the list to the GtkWidget as GTK's own accessible objects are
    // tied.
    list = ATK_OBJECT(g_object_new(tw_list_accessible_get_type(), "widget", widget, nullptr));
    reinterpret_cast<TwListAccessible*>(list)->owner = this;
    atk_object_initialize(list, widget);
    // Rows with an expanded callback are read as a tree, otherwise as a list; cell picks the
    // matching item role.
    atk_object_set_role(list, rows.expanded ? ATK_ROLE_TREE : ATK_ROLE_LIST);
    atk_object_set_name(list, name.c_str());
    if (!description.empty()) atk_object_set_description(list, description.c_str());
    return list;
}

AtkObject* Impl::cell(std::size_t row) {
    // The vector grows with null slots: asking for row 7 first makes 8 slots with only slot 7
    // filled.
    if (cells.size() <= row) cells.resize(row + 1, nullptr);
    if (!cells[row]) {
        auto* made = ATK_OBJECT(g_object_new(tw_cell_accessible_get_type(), nullptr));
        asCell(made)->owner = this;
        asCell(made)->row = static_cast<gint>(row);
        made->role = rows.expanded ? ATK_ROLE_TREE_ITEM : ATK_ROLE_LIST_ITEM;
        cells[row] = made;
    }
    return cells[row];
}

AtkObject* Impl::existingCell(int row) const {
    // Unlike cell it never makes one; out of range or not yet made gives null.
    return row >= 0 && static_cast<std::size_t>(row) < cells.size() ? cells[static_cast<std::size_t>(row)] : nullptr;
}

// A screen reader may keep cells longer: they go defunct.
void Impl::dropCells() {
    for (AtkObject* made : cells) {
        if (!made) continue;
        // Owner is cleared before the unref, so a cell a screen reader still holds answers as
        // defunct instead of reaching this Impl.
        asCell(made)->owner = nullptr;
        g_object_unref(made);
    }
    cells.clear();
}

Impl::~Impl() {
    // With the qdata gone, accessibleOf falls back to the class's original function for this
    // widget.
    if (widget) g_object_set_qdata(G_OBJECT(widget), ownerQuark(), nullptr);
    dropCells();
    if (list) {
        reinterpret_cast<TwListAccessible*>(list)->owner = nullptr;
        // The list is detached from the widget before the last reference held here is dropped.
        gtk_accessible_set_widget(GTK_ACCESSIBLE(list), nullptr);
        g_object_unref(list);
    }
}

TwAccessibleList::TwAccessibleList(wxWindow& window, TwAccessibleRows rows, const wxString& name,
                                   const wxString& description)
    : m_impl(std::make_unique<Impl>(window, std::move(rows), name, description)) {
    // The canvas that takes the focus, not a scrolled window around it.
    m_impl->widget = window.GetConnectWidget();
    // Without a GTK widget nothing is hooked, and selectionChanged returns at once.
    if (!m_impl->widget) return;
    g_object_set_qdata(G_OBJECT(m_impl->widget), ownerQuark(), m_impl.get());
    // The hook is per class, so every widget of this class goes through accessibleOf; those
    // without the qdata get the original.
    hookClassOf(m_impl->widget);
}

TwAccessibleList::~TwAccessibleList() = default;

void TwAccessibleList::rowsChanged() {
    Impl& d = *m_impl;
    // Rows may have moved, so old cells would name the wrong rows. Dropping them makes them
    // defunct, and new ones are made on demand.
    d.dropCells();
    // Resetting makes the next selectionChanged announce the focus and every selected, already
    // made cell afresh.
    d.lastFocus = -1;
    d.lastSelection.clear();
    if (d.list) g_signal_emit_by_name(d.list, "visible-data-changed");
}

void TwAccessibleList::selectionChanged() {
    Impl& d = *m_impl;
    if (!d.widget) return;
    // The list is made here if no screen reader has asked for it yet, so the signals have a
    // source.
    AtkObject* list = d.accessible();
    const int focus = d.rows.focus();
    if (focus != d.lastFocus) {
        // existingCell is used so that no cell is made just to report that it lost the focus.
        if (AtkObject* old = d.existingCell(d.lastFocus)) atk_object_notify_state_change(old, ATK_STATE_FOCUSED, FALSE);
        if (d.isRow(focus)) {
            AtkObject* now = d.cell(static_cast<std::size_t>(focus));
            // What a screen reader reads when the keyboard moves in a list.
            g_signal_emit_by_name(list, "active-descendant-changed", now);
            if (d.window.HasFocus()) atk_object_notify_state_change(now, ATK_STATE_FOCUSED, TRUE);
        }
        d.lastFocus = focus;
    }
    std::set<std::size_t> selection = d.rows.selection();
    if (selection == d.lastSelection) return;
    // Only the cells a screen reader has seen are told.
    for (std::size_t row = 0; row < d.cells.size(); ++row) {
        const bool now = selection.count(row) > 0;
        if (d.cells[row] && now != (d.lastSelection.count(row) > 0))
            atk_object_notify_state_change(d.cells[row], ATK_STATE_SELECTED, now);
    }
    d.lastSelection = std::move(selection);
    // Sent once per change of the whole set, after the per-cell notices.
    g_signal_emit_by_name(list, "selection-changed");
}
