#include "TwImportMessageBar.h"

#include "TwAccessibleName.h"

#include <wx/textwrapper.h>

namespace {

class LineCollector : public wxTextWrapper {
public:
    wxString text;

protected:
    void OnOutputLine(const wxString& line) override { text += line; }
    void OnNewLine() override { text += '\n'; }
};

}  // namespace

TwImportMessageBar::TwImportMessageBar(wxWindow* parent, std::function<void()> onDismiss)
    : wxInfoBar(parent), m_onDismiss(std::move(onDismiss)) {
    SetName("importMessage");
    // GTK's own close button shows only an icon.
    TwNameUnnamedButtons(this, "Close");
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        m_text.clear();
        if (m_onDismiss) m_onDismiss();
        event.Skip();  // the bar hides itself
    }, wxID_CLOSE);
    // Wrapped again when the pane's width changes.
    parent->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (!m_text.empty() && IsShown() && GetParent()->GetClientSize().x != m_wrappedAt)
            CallAfter([this] { showWrapped(); });
    });
}

void TwImportMessageBar::showReports(const std::vector<TwImportReport>& reports) {
    wxString text;
    for (const TwImportReport& report : reports) text += (text.empty() ? "" : "\n\n") + report.text();
    if (text == m_text) return;
    m_text = text;
    if (m_text.empty()) {
        if (IsShown()) Dismiss();
        return;
    }
    showWrapped();
}

void TwImportMessageBar::showWrapped() {
    if (m_text.empty()) return;
    m_wrappedAt = GetParent()->GetClientSize().x;
    // Room for the icon, the close button and the bar's margins.
    const int width = std::max(FromDIP(200), m_wrappedAt - FromDIP(120));
    LineCollector lines;
    lines.Wrap(this, m_text, width);
    ShowMessage(lines.text, wxICON_WARNING);
    // A message of more lines than the last one needs a taller bar.
    InvalidateBestSize();
    GetParent()->Layout();
}
