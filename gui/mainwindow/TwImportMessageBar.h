// The message over the photo grid about photos that could not be added:
// GTK's own info bar, which stops nobody. One paragraph per batch (what
// was added, each refused file with its reason), wrapped to the pane's
// width so nothing is cut off; its close button dismisses it.
#pragma once

#include "TwImportReport.h"

#include <wx/infobar.h>

#include <functional>
#include <vector>

class TwImportMessageBar : public wxInfoBar {
public:
    TwImportMessageBar(wxWindow* parent, std::function<void()> onDismiss);

    // Hidden when there is nothing to tell.
    void showReports(const std::vector<TwImportReport>& reports);
    // What the bar says, unwrapped.
    const wxString& text() const { return m_text; }

private:
    void showWrapped();

    std::function<void()> m_onDismiss;
    wxString m_text;
    int m_wrappedAt = 0;
};
