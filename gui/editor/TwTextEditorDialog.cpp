/*
 * Lays out a modal editor with a row of buttons and a tag choice over a monospaced multiline text.
 * Every button or chosen tag goes through wrap(), which asks TwWrapSelection for the new text and
 * selection and puts both back into the view. The caller reads the result with text() after
 * ShowModal returns wxID_OK, which is the Apply button.
 */
#include "TwTextEditorDialog.h"

#include "TwScreenPlacement.h"
#include "TwTextMarkup.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

TwTextEditorDialog::TwTextEditorDialog(wxWindow* parent, const wxString& title, const wxString& text)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    SetName("textEditor");
    auto* root = new wxBoxSizer(wxVERTICAL);
    auto* tools = new wxBoxSizer(wxHORIZONTAL);
    for (const TwMarkupTag& tag : TwMarkupButtons()) {
        auto* button = new wxButton(this, wxID_ANY, tag.label, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        button->SetName("wrap" + tag.label);
        button->SetToolTip(wxString::Format("Wrap the selection in %s", tag.start));
        button->Bind(wxEVT_BUTTON, [this, &tag](wxCommandEvent&) { wrap(tag); });
        tools->Add(button, wxSizerFlags().Border(wxRIGHT, FromDIP(4)));
    }
    auto* tags = new wxChoice(this, wxID_ANY);
    tags->SetName("tagChoice");
    // Item 0 is a prompt, not a tag, so tag indexes in this control are shifted up by one.
    tags->Append(kTwChooseATag);
    for (const TwMarkupTag& tag : TwMarkupTagChoices()) tags->Append(tag.label);
    tags->SetSelection(0);
    tags->Bind(wxEVT_CHOICE, [this, tags](wxCommandEvent&) {
        const int item = tags->GetSelection();
        // Item 3, for example, maps to TwMarkupTagChoices()[2]. Selecting the prompt itself does
        // nothing.
        if (item > 0) wrap(TwMarkupTagChoices()[static_cast<std::size_t>(item - 1)]);
        // Resetting to the prompt lets the same tag be chosen again at once, since choosing the
        // already selected item would raise no event.
        tags->SetSelection(0);
    });
    tools->AddStretchSpacer();
    tools->Add(tags, wxSizerFlags().CenterVertical());
    root->Add(tools, wxSizerFlags().Expand().Border());

    m_text = new wxTextCtrl(this, wxID_ANY, text, wxDefaultPosition, FromDIP(wxSize(560, 320)),
                            wxTE_MULTILINE | wxTE_PROCESS_TAB | wxTE_RICH2);
    m_text->SetName("editorText");
    m_text->SetFont(wxSystemSettings::GetFont(wxSYS_ANSI_FIXED_FONT));
    root->Add(m_text, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT));
    root->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border());
    // Only the label changes; the button keeps wxID_OK, so ShowModal still returns wxID_OK for
    // Apply.
    if (wxWindow* ok = FindWindow(wxID_OK)) static_cast<wxButton*>(ok)->SetLabel("&Apply");
    SetSizerAndFit(root);
    // Runs after SetSizerAndFit, so it works on the fitted size.
    TwFitDialogToScreen(this);
    m_text->SetFocus();
}

wxString TwTextEditorDialog::text() const { return m_text->GetValue(); }

void TwTextEditorDialog::wrap(const TwMarkupTag& tag) {
    long from = 0;
    long to = 0;
    // With nothing selected, from and to are both the caret position.
    m_text->GetSelection(&from, &to);
    const TwWrappedText wrapped = TwWrapSelection(m_text->GetValue(), from, to, tag);
    // ChangeValue raises no text event for the rewritten text.
    m_text->ChangeValue(wrapped.text);
    // Restores the selection that TwWrapSelection computed for the new text.
    m_text->SetSelection(wrapped.selectionStart, wrapped.selectionEnd);
    m_text->SetFocus();
}
