/*
 * Writes the site collection to its XML file and alerts on failure; m_failureShown keeps repeated
 * failures of ordinary saves to one alert.
 */
#include "TwSiteSaver.h"

bool TwSiteSaver::save() {
    std::string error;
    if (m_sites.saveXMLFile(&error)) {
        // A success re-arms the alert, so the next failure after it is shown again.
        m_failureShown = false;
        return true;
    }
    if (!m_failureShown) {
        m_failureShown = true;
        m_alerts.alert("Oh no!", "Your sites could not be saved (" + wxString::FromUTF8(error) +
                                     "). Check that the data folder is writable; changes are kept "
                                     "until the next save succeeds.");
    }
    return false;
}

bool TwSiteSaver::saveBeforePublishing() {
    std::string error;
    if (m_sites.saveXMLFile(&error)) {
        m_failureShown = false;
        return true;
    }
    // m_failureShown is not checked here: publishing stops, so every failure is told, while a
    // success still resets the flag.
    m_alerts.alert("Oh no!", "Your sites could not be saved (" + wxString::FromUTF8(error) +
                                 "), so the site is not published. Check that the data folder is writable, "
                                 "then publish again.");
    return false;
}
