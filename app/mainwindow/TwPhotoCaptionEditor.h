// The caption panel of the main window: shown while photos of a site are
// selected, its field while exactly one is. What is typed follows the
// caption rules and retitles the photo at once; the sites are saved when
// the editing ends, and the whole edit is one step of Undo.
#pragma once

#include "TwCaptionRules.h"
#include "TwMainWindowNotifier.h"
#include "TwShownPhotos.h"
#include "TwSiteSaver.h"
#include "TwSiteUndoHistory.h"

#include <optional>

class TwPhotoCaptionEditor {
public:
    TwPhotoCaptionEditor(TwShownPhotos& shown, TwSiteSaver& saver, TwSiteUndoHistory& history,
                         const TwMainWindowNotifier& notify)
        : m_shown(shown), m_saver(saver), m_history(history), m_notify(notify) {}

    bool panelShown() const { return m_shown.site() && !m_shown.selection().empty(); }
    bool fieldShown() const { return m_shown.site() && m_shown.selection().size() == 1; }
    wxString text() const;
    wxString placeholder() const;
    // Stores the caption as the rules make it; returns what the field shows.
    TwCaptionEdit edit(const TwCaptionEdit& typed);
    // Saves the sites when a caption changed.
    void endEditing();
    // The photo or the site being edited goes: its caption needs no save.
    void discard() {
        m_before.reset();
        m_site = nullptr;
    }

private:
    TwShownPhotos& m_shown;
    TwSiteSaver& m_saver;
    TwSiteUndoHistory& m_history;
    const TwMainWindowNotifier& m_notify;
    // The site as it was when this edit began; none while nothing changed.
    std::optional<TwSiteUndoState> m_before;
    TwSiteCollection::Object m_site;
};
