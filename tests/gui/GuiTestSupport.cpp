/*
 * Drives the wx event loop and the default notification center from windowed tests, and releases
 * the shared stores between tests.
 */
#include "GuiTestSupport.h"

#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwNotificationCenter.h"
#include "TwSiteCollection.h"

#include <wx/app.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

bool pumpUntil(const std::function<bool()>& done, long ms) {
    wxStopWatch watch;
    while (watch.Time() < ms) {
        // Checked before pumping, so a condition that already holds returns at once.
        if (done()) return true;
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        TwNotificationCenter::defaultCenter().deliverPending();
        wxMilliSleep(5);
    }
    // One last check once the time is up.
    return done();
}

void pump(long ms) { pumpUntil([] { return false; }, ms); }

void releaseSharedStores() {
    TwImageLibrary::releaseSharedInstance();
    TwSiteCollection::releaseSingleton();
    TwHostingAccountCollection::releaseSingleton();
    // Delivers what is still pending, so none of it reaches the next test.
    TwNotificationCenter::defaultCenter().deliverPending();
}
