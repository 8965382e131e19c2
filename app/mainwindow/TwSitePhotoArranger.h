// The order of a site's photos and removing photos from it: the shown
// photos move as one block (TwPhotoReorder.h), by a drag or from the
// keyboard, or are sorted (TwPhotoSort.h), and the selected ones are
// removed after the user confirms.
// Each saves the sites and can be undone.
#pragma once

#include "TwMainWindowNotifier.h"
#include "TwPhotoCaptionEditor.h"
#include "TwPhotoReorder.h"
#include "TwPhotoSort.h"
#include "TwPlatformServices.h"
#include "TwShownPhotos.h"
#include "TwSiteSaver.h"
#include "TwSiteUndoHistory.h"

#include <set>

class TwSitePhotoArranger {
public:
    TwSitePhotoArranger(TwAlerts& alerts, TwShownPhotos& shown, TwPhotoCaptionEditor& captions, TwSiteSaver& saver,
                        TwSiteUndoHistory& history, const TwMainWindowNotifier& notify)
        : m_alerts(alerts), m_shown(shown), m_captions(captions), m_saver(saver), m_history(history),
          m_notify(notify) {}

    // Nothing without a site; false when the order stays as it was.
    bool move(const std::set<std::size_t>& indexes, std::size_t destination);
    // The selected photos, as one block; false when they cannot go further.
    bool moveSelection(TwPhotoStep step);
    // The whole site in the key's order; the selection stays on the same
    // photos. False when the order stays as it was.
    bool sort(TwPhotoSortKey key);
    void removeSelected();

private:
    // The site's photos shown again, with these selected.
    void reloadSelecting(const std::set<wxString>& names);

    TwAlerts& m_alerts;
    TwShownPhotos& m_shown;
    TwPhotoCaptionEditor& m_captions;
    TwSiteSaver& m_saver;
    TwSiteUndoHistory& m_history;
    const TwMainWindowNotifier& m_notify;
};
