#include "TwPhotoCaptionEditor.h"

wxString TwPhotoCaptionEditor::text() const {
    if (!fieldShown()) return wxString();
    const wxString& name = m_shown.photos()[*m_shown.selection().begin()].fileName;
    return m_shown.site()->getCaptionForImageName(name).value_or(wxString());
}

TwCaptionEdit TwPhotoCaptionEditor::edit(const TwCaptionEdit& typed) {
    const TwCaptionEdit shown = TwApplyCaptionRules(typed);
    if (!fieldShown()) return shown;
    const std::size_t index = *m_shown.selection().begin();
    const wxString name = m_shown.photos()[index].fileName;
    if (name.empty()) return shown;
    TwSite& site = *m_shown.site();
    if (site.getCaptionForImageName(name) != shown.text) {
        site.setCaptionForImageName(name, shown.text);
        m_changed = true;
    }
    m_shown.retitle(index);
    m_notify.photos();
    return shown;
}

void TwPhotoCaptionEditor::endEditing() {
    if (!m_changed) return;
    m_changed = false;
    m_saver.save();
}
