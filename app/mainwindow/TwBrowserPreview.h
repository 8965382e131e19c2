// Site > Preview in Browser: the selected site generated as it would be
// published, into the data folder's temp/browser-preview (apart from the
// settings editor's live preview in temp/preview, which holds thumbnails
// only and is rewritten as the user edits), on a worker thread; then its
// home page opens in the default browser. No account or server is needed.
// Starting again replaces a run under way; closing the window stops it.
#pragma once

#include "TwMainWindowNotifier.h"
#include "TwPlatformServices.h"
#include "TwSitePreview.h"

#include <wx/string.h>

#include <filesystem>
#include <memory>

class TwSite;

class TwBrowserPreview {
public:
    TwBrowserPreview(TwAlerts& alerts, TwUrlOpener& urls, const TwMainWindowNotifier& notify)
        : m_alerts(alerts), m_urls(urls), m_notify(notify) {}

    static std::filesystem::path folder();

    void start(const TwSite& site);
    bool running() const { return m_running; }
    // What the status row says about it; empty when nothing.
    const wxString& status() const { return m_status; }

private:
    void onProgress(const TwSiteGenerator::Progress& progress);
    void onFinished(const TwSiteGenerationResult& result);

    TwAlerts& m_alerts;
    TwUrlOpener& m_urls;
    const TwMainWindowNotifier& m_notify;
    std::unique_ptr<TwSitePreview> m_preview;  // its worker only once asked for
    wxString m_siteName;
    bool m_running = false;
    wxString m_status;
};
