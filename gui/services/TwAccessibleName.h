// What a screen reader says for a window: its accessible name and, where
// the name alone does not say enough, a description. GTK's accessible
// objects take them; wx has no portable way to set them on GTK.
#pragma once

#include <wx/string.h>

class wxStaticText;
class wxWindow;

void TwSetAccessibleName(wxWindow* window, const wxString& name, const wxString& description = wxString());
void TwSetAccessibleDescription(wxWindow* window, const wxString& description);
// Ties a label to the control it names, as GTK's own forms do: the label's
// mnemonic (Alt+letter) goes to the control, and a screen reader reads the
// label as the control's name.
void TwLabelFor(wxStaticText* label, wxWindow* control);
// Names the buttons GTK puts inside a window that show only an icon (an
// info bar's close button).
void TwNameUnnamedButtons(wxWindow* window, const wxString& name);
