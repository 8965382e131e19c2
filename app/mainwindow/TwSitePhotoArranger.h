// The order of a site's photos and removing photos from it: the shown
// photos move as one block (TwPhotoReorder.h) and the selected ones are
// removed after the user confirms. Both save the sites.
#pragma once

#include "TwMainWindowNotifier.h"
#include "TwPhotoCaptionEditor.h"
#include "TwPlatformServices.h"
#include "TwShownPhotos.h"
#include "TwSiteSaver.h"

#include <set>

class TwSitePhotoArranger {
public:
    TwSitePhotoArranger(TwAlerts& alerts, TwShownPhotos& shown, TwPhotoCaptionEditor& captions, TwSiteSaver& saver,
                        const TwMainWindowNotifier& notify)
        : m_alerts(alerts), m_shown(shown), m_captions(captions), m_saver(saver), m_notify(notify) {}

    // Nothing without a site; false when the order stays as it was.
    bool move(const std::set<std::size_t>& indexes, std::size_t destination);
    void removeSelected();

private:
    TwAlerts& m_alerts;
    TwShownPhotos& m_shown;
    TwPhotoCaptionEditor& m_captions;
    TwSiteSaver& m_saver;
    const TwMainWindowNotifier& m_notify;
};
