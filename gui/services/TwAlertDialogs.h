// Alerts in GNOME's form: the main sentence in bold (the dialog's message),
// what follows below it in plain text (TwAlertText), no title to read, and
// a question's buttons named for what they do, Cancel first.
#pragma once

#include <wx/string.h>

class wxWindow;

void TwShowAlert(wxWindow* parent, const wxString& title, const wxString& message);
// True when the action was chosen.
bool TwAskToConfirm(wxWindow* parent, const wxString& title, const wxString& message, const wxString& action);
// The same with the main sentence and the rest given apart.
bool TwAskToConfirm(wxWindow* parent, const wxString& title, const wxString& primary, const wxString& secondary,
                    const wxString& action);
