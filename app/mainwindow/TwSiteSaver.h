// Saves sites.xml for the main window. A failure is shown once, then not
// again until a save has succeeded: the changes stay in memory meanwhile.
#pragma once

#include "TwPlatformServices.h"
#include "TwSiteCollection.h"

class TwSiteSaver {
public:
    TwSiteSaver(TwSiteCollection& sites, TwAlerts& alerts) : m_sites(sites), m_alerts(alerts) {}

    bool save();
    // Before publishing: a failure always ends on a message, since the
    // publish does not go on.
    bool saveBeforePublishing();

private:
    TwSiteCollection& m_sites;
    TwAlerts& m_alerts;
    bool m_failureShown = false;
};
