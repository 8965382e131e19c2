// An alert as GNOME shows it: the main sentence in bold, what follows in
// plain text below it. The controllers write an alert as one message; its
// first sentence is the main one. A sentence ends at ". ", "? " or "! " (or a
// line break after them), never inside brackets or quotation marks, where
// error texts and file names keep their own full stops.
#pragma once

#include <wx/string.h>

struct TwAlertText {
    wxString primary;
    wxString secondary;  // empty when the message is one sentence

    static TwAlertText split(const wxString& message);
};
