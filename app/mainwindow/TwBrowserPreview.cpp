/*
 * Runs one browser preview: start() makes a TwSitePreview writing into folder() the first time,
 * routes its progress and finished callbacks back here, and asks it to generate the chosen site.
 * onProgress and onFinished then rewrite the status text. Every change ends with
 * m_notify.preview(), so the window can read status() and running() again. onFinished picks one
 * outcome in a fixed order: stopped, failed, no browser, open with warnings, or open.
 */
#include "TwBrowserPreview.h"

#include "TwDataFolder.h"
#include "TwPublishFlow.h"

#include <wx/filesys.h>

namespace fs = std::filesystem;

fs::path TwBrowserPreview::folder() { return TwDataFolder::getApplicationTempDirectoryAsURL() / "browser-preview"; }

void TwBrowserPreview::start(const TwSite& site) {
    // The preview object and its two handlers are made once and kept; a later start() reuses it
    // and only hands it the new site.
    if (!m_preview) {
        m_preview = std::make_unique<TwSitePreview>(folder(), true);
        m_preview->setProgressHandler([this](const TwSiteGenerator::Progress& progress) { onProgress(progress); });
        m_preview->setFinishedHandler([this](const TwSiteGenerationResult& result) { onFinished(result); });
    }
    m_siteName = site.name();
    m_running = true;
    m_status = L"Preparing the preview of \u201C" + m_siteName + L"\u201D\u2026";
    m_preview->update(site, site.settings(), TwPublishFlow::photoRecords(site));
    m_notify.preview();
}

void TwBrowserPreview::onProgress(const TwSiteGenerator::Progress& progress) {
    // Progress after onFinished has cleared m_running, or before any photo files are counted,
    // leaves the status as it is, so no "0 of 0" is ever shown.
    if (!m_running || progress.filesToDo == 0) return;
    m_status = wxString::Format(L"Preparing the preview of \u201C%s\u201D: %u of %u photo files\u2026", m_siteName,
                                progress.filesBegun, progress.filesToDo);
    m_notify.preview();
}

void TwBrowserPreview::onFinished(const TwSiteGenerationResult& result) {
    m_running = false;
    const fs::path page = m_preview->folder() / "index.html";
    std::error_code ec;
    // A cancel is checked before done(), so a stopped run gets a status line and no alert. A run
    // that reports done but left no index.html still counts as failed.
    if (result.status == TwSiteGenerationResult::Status::Cancelled) {
        m_status = "The preview was stopped.";
    } else if (!result.done() || !fs::is_regular_file(page, ec)) {
        m_status.clear();
        m_alerts.alert("Oh no!", L"The preview of \u201C" + m_siteName + L"\u201D could not be made (" +
                                     wxString::FromUTF8(result.reason.empty() ? "no home page was written"
                                                                              : result.reason) +
                                     ").");
    } else if (!m_urls.openPageInBrowser(wxFileSystem::FileNameToURL(TwPathToString(page)))) {
        m_status.clear();
        m_alerts.alert("Oh no!", "No browser could be opened. The preview is at " + TwPathToString(page) + ".");
    } else if (!result.warnings.empty()) {
        m_status = "The preview is open in your browser. " + wxString::FromUTF8(result.warnings.front());
        // Only the first warning is written out. For example, three warnings give the first one's
        // text, then " (and 2 more)", then a full stop.
        if (result.warnings.size() > 1) m_status += wxString::Format(" (and %zu more)", result.warnings.size() - 1);
        m_status += ".";
    } else {
        m_status = L"The preview of \u201C" + m_siteName + L"\u201D is open in your browser.";
    }
    m_notify.preview();
}
