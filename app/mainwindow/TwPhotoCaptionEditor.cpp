/*
 * Reads and writes the caption of the single selected photo of the shown site; edit records the
 * site's state before the first real change, and endEditing turns that into one undo step and a
 * save, so a run of keystrokes undoes together.
 */
#include "TwPhotoCaptionEditor.h"

wxString TwPhotoCaptionEditor::text() const {
    if (!fieldShown()) return wxString();
    // fieldShown guarantees exactly one selected index, so begin() is that photo.
    const wxString& name = m_shown.photos()[*m_shown.selection().begin()].fileName;
    return m_shown.site()->getCaptionForImageName(name).value_or(wxString());
}

wxString TwPhotoCaptionEditor::placeholder() const {
    if (fieldShown()) {
        const std::string& fromFile = m_shown.photos()[*m_shown.selection().begin()].metadata.captionText();
        if (!fromFile.empty()) return wxString::FromUTF8(fromFile);
    }
    return "Type a caption for this photo";
}

TwCaptionEdit TwPhotoCaptionEditor::edit(const TwCaptionEdit& typed) {
    const TwCaptionEdit shown = TwApplyCaptionRules(typed);
    if (!fieldShown()) return shown;
    const std::size_t index = *m_shown.selection().begin();
    const wxString name = m_shown.photos()[index].fileName;
    if (name.empty()) return shown;
    TwSite& site = *m_shown.site();
    // Only a changed caption opens the undo step; retyping the same text still retitles but leaves
    // nothing to undo or save.
    if (site.getCaptionForImageName(name) != shown.text) {
        if (!m_before) {
            m_before = TwSiteUndoState::of(site);
            m_site = m_shown.site();
        }
        site.setCaptionForImageName(name, shown.text);
    }
    m_shown.retitle(index);
    m_notify.photos();
    return shown;
}

void TwPhotoCaptionEditor::endEditing() {
    if (!m_before) return;
    m_history.changed(m_site, TwSiteUndoPart::Captions, *m_before, "Caption Change");
    m_before.reset();
    m_site = nullptr;
    m_saver.save();
}
