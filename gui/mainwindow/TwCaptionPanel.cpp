/*
 * Builds the caption row under the grid: a label, a single-line field and a remove button. Every
 * keystroke defers applyRules(), which sends the field's text, caret and selection to the
 * controller's editCaption and writes back any change the controller made. reload() pulls the
 * field's visibility, hint and text from the controller. The m_updating flag stops these two paths
 * from feeding into each other while either one writes to the field.
 */
#include "TwCaptionPanel.h"

#include "TwAccessibleName.h"
#include "TwMainWindowController.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

TwCaptionPanel::TwCaptionPanel(wxWindow* parent, TwMainWindowController& controller)
    : wxPanel(parent), m_controller(controller) {
    SetName("captionPanel");
    m_label = new wxStaticText(this, wxID_ANY, "&Caption:");
    m_field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    m_field->SetName("caption");
    m_field->SetHint("Type a caption for this photo");
    TwSetAccessibleName(m_field, "Caption", "The caption of the selected photo");
    // Links the label to the field, so the label's mnemonic, Alt+C, reaches the field.
    TwLabelFor(m_label, m_field);
    // GTK's own upper-casing leaves the caret before the typed letter, so
    // the controller's rules are applied after each change instead.
    auto* remove = new wxButton(this, wxID_ANY, "&Remove from Site");
    remove->SetToolTip("Remove the selected photos from this site (they stay in your library)");

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_label, wxSizerFlags().CentreVertical().Border(wxLEFT | wxRIGHT));
    sizer->Add(m_field, wxSizerFlags(1).CentreVertical().Border(wxTOP | wxBOTTOM));
    sizer->Add(remove, wxSizerFlags().CentreVertical().Border());
    SetSizer(sizer);

    m_field->Bind(wxEVT_TEXT, &TwCaptionPanel::onText, this);
    // Enter and losing the focus both end the caption edit, so a caption is finished however the
    // user leaves the field.
    m_field->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { m_controller.endCaptionEditing(); });
    m_field->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        m_controller.endCaptionEditing();
        // Skipped so the default focus handling still runs.
        event.Skip();
    });
    // Deferred so any dialog the removal opens runs from the main loop, not inside the button
    // handler.
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CallAfter([this] { m_controller.deleteSelectedImages(); }); });
}

void TwCaptionPanel::reload() {
    const bool field = m_controller.captionFieldShown();
    m_label->Show(field);
    m_field->Show(field);
    // The hint is compared first, so it is set only when it differs.
    if (field && m_field->GetHint() != m_controller.captionPlaceholder()) m_field->SetHint(m_controller.captionPlaceholder());
    // Skipped while applyRules is storing the caption, so the redraw that storing causes does not
    // overwrite what the user is typing.
    if (field && !m_updating && m_field->GetValue() != m_controller.captionText()) {
        m_updating = true;
        // ChangeValue sends no wxEVT_TEXT, so reloading does not start another applyRules.
        m_field->ChangeValue(m_controller.captionText());
        m_updating = false;
    }
    Layout();
}

void TwCaptionPanel::onText(wxCommandEvent&) {
    // Ignores the text events caused by this panel's own writes to the field.
    if (m_updating) return;
    // The caret has moved past the typed text only once this event is over.
    CallAfter([this] { applyRules(); });
}

void TwCaptionPanel::applyRules() {
    // A hidden field has no caption to apply rules to, for example when the selection changed
    // before this deferred call ran.
    if (!m_field->IsShown()) return;
    long from = 0, to = 0;
    m_field->GetSelection(&from, &to);
    m_updating = true;  // the window redraws while the caption is stored: the field stays as typed
    // The controller gets the text, the caret and the selection range, and returns the text to
    // show together with where the caret or selection belongs.
    const TwCaptionEdit shown = m_controller.editCaption({m_field->GetValue(), m_field->GetInsertionPoint(), from, to});
    // Only a changed text is written back, so an unchanged field keeps its caret and undo state.
    if (shown.text != m_field->GetValue()) {
        m_field->ChangeValue(shown.text);
        // Restores a range when the result has one; otherwise it places the caret where the
        // controller put it.
        if (shown.selectionFrom != shown.selectionTo) m_field->SetSelection(shown.selectionFrom, shown.selectionTo);
        else m_field->SetInsertionPoint(shown.caret);
    }
    m_updating = false;
}
