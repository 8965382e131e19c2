/*
 * Sets what a screen reader announces for wx windows by writing to their GTK accessible objects.
 * It also ties labels to controls and names the icon-only buttons GTK puts inside a window. Each
 * function looks up the GTK widget behind the wx window and does nothing when there is none.
 */
#include "TwAccessibleName.h"

#include <wx/stattext.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

// The widget that takes the focus and the input (a slider's scale, a
// scrolled window's canvas) is the one a screen reader announces.
AtkObject* accessibleOf(wxWindow* window) {
    if (!window) return nullptr;
    GtkWidget* widget = window->GetConnectWidget();
    // A window without a separate connect widget is reached through its main handle.
    if (!widget) widget = static_cast<GtkWidget*>(window->GetHandle());
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

}  // namespace

void TwSetAccessibleName(wxWindow* window, const wxString& name, const wxString& description) {
    AtkObject* accessible = accessibleOf(window);
    if (!accessible) return;
    atk_object_set_name(accessible, name.utf8_str());
    // An empty description leaves any existing one in place, unlike TwSetAccessibleDescription,
    // which sets it as given.
    if (!description.empty()) atk_object_set_description(accessible, description.utf8_str());
}

void TwSetAccessibleDescription(wxWindow* window, const wxString& description) {
    if (AtkObject* accessible = accessibleOf(window)) atk_object_set_description(accessible, description.utf8_str());
}

void TwLabelFor(wxStaticText* label, wxWindow* control) {
    auto* text = label ? static_cast<GtkWidget*>(label->GetHandle()) : nullptr;
    GtkWidget* target = control ? control->GetConnectWidget() : nullptr;
    // Nothing changes unless the label's handle really is a GtkLabel and the control has a connect
    // widget.
    if (text && target && GTK_IS_LABEL(text)) gtk_label_set_mnemonic_widget(GTK_LABEL(text), target);
}

namespace {

void nameButtons(GtkWidget* widget, const char* name) {
    if (GTK_IS_BUTTON(widget)) {
        AtkObject* accessible = gtk_widget_get_accessible(widget);
        const char* current = accessible ? atk_object_get_name(accessible) : nullptr;
        // A button that already has a non-empty name keeps it.
        if (accessible && (!current || !*current)) atk_object_set_name(accessible, name);
    }
    if (GTK_IS_CONTAINER(widget)) {
        // Internal children too: GTK's own buttons are not in the plain list.
        gtk_container_forall(GTK_CONTAINER(widget),
                             [](GtkWidget* child, gpointer data) { nameButtons(child, static_cast<const char*>(data)); },
                             const_cast<char*>(name));
    }
}

}  // namespace

void TwNameUnnamedButtons(wxWindow* window, const wxString& name) {
    if (auto* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr)
        nameButtons(widget, name.utf8_str());
}
