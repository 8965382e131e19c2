#include "TwAlertDialogs.h"

#include "TwAlertText.h"

#include <wx/msgdlg.h>

void TwShowAlert(wxWindow* parent, const wxString& title, const wxString& message) {
    const TwAlertText text = TwAlertText::split(message);
    wxMessageDialog dialog(parent, text.primary, title, wxOK | wxICON_WARNING);
    if (!text.secondary.empty()) dialog.SetExtendedMessage(text.secondary);
    dialog.ShowModal();
}

bool TwAskToConfirm(wxWindow* parent, const wxString& title, const wxString& message, const wxString& action) {
    const TwAlertText text = TwAlertText::split(message);
    return TwAskToConfirm(parent, title, text.primary, text.secondary, action);
}

bool TwAskToConfirm(wxWindow* parent, const wxString& title, const wxString& primary, const wxString& secondary,
                    const wxString& action) {
    // GTK puts relabelled OK and Cancel buttons the wrong way round; as Yes
    // and No they come in GNOME's order, Cancel first, the action last.
    wxMessageDialog question(parent, primary, title, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    if (!secondary.empty()) question.SetExtendedMessage(secondary);
    question.SetYesNoLabels(action, "&Cancel");
    return question.ShowModal() == wxID_YES;
}
