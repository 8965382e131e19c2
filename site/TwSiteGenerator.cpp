/*
 * Drives one site export. The constructor collects a caption, a details line and an opened image
 * for each photo record, and registers for the cancel notification. generate() builds a TwSiteRun
 * over the site's settings and hands it in turn to the theme files, the text pages and default
 * style sheet, the photo passes, and the gallery pages. All steps share the run's record, warnings
 * and failure reason, and one cancellation flag. Whatever the outcome, the run's record is kept
 * for savedFiles(), and its warnings and reason go into the returned result.
 */
#include "TwSiteGenerator.h"

#include "TwDataFolder.h"
#include "TwImage.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSiteGalleryPages.h"
#include "TwSiteLog.h"
#include "TwSitePhotoPasses.h"
#include "TwSiteRun.h"
#include "TwSiteStyleFiles.h"
#include "TwSiteTemplates.h"
#include "TwSiteThemeFiles.h"

#include <algorithm>

// Captions and details are filled once per record, in record order, so index i of each lines up
// with index i of m_images. A record without a caption gets an empty one.
TwSiteGenerator::TwSiteGenerator(TwSite& site, const std::vector<TwSitePhotoRef>& records) : m_site(site) {
    for (const TwSitePhotoRef& record : records) {
        m_captions.push_back(site.getCaptionForImageName(record.fileName).value_or(wxString()));
        m_details.push_back(wxString::FromUTF8(record.metadata.detailsLine()));
    }
    setTwImages(records);
    // The observer is registered with this generator, so the destructor removes it. A
    // TW_CANCEL_SAVE notification only calls cancel().
    m_cancelObserver = TwNotificationCenter::defaultCenter().addObserver(
        this, TW_CANCEL_SAVE, [this](const TwNotification&) { cancel(); });
}

TwSiteGenerator::~TwSiteGenerator() { TwNotificationCenter::defaultCenter().removeObserver(m_cancelObserver); }

// Each record keeps its slot. A photo that cannot be opened leaves a null pointer rather than
// being skipped, so indexes still match the captions. Its message is kept so that generate()
// starts the run's warnings with it.
void TwSiteGenerator::setTwImages(const std::vector<TwSitePhotoRef>& records) {
    m_images.clear();
    m_openProblems.clear();
    for (const TwSitePhotoRef& record : records) {
        std::unique_ptr<TwImage> image = TwImage::initWithFile(record.fullSizePath.string());
        if (!image->hasSourceImage()) {
            const wxString problem = "The photo \"" + record.fileName + "\" (" + TwPathToString(record.fullSizePath) +
                                     ") cannot be opened; the site is generated without it";
            TwLogSiteGap(problem);
            m_openProblems.push_back(std::string(problem.utf8_str()));
            image.reset();
        }
        m_images.push_back(std::move(image));
    }
}

void TwSiteGenerator::cancel() {
    m_cancellation.cancel();
    report("Canceling...");
}

bool TwSiteGenerator::isCancelled() const { return m_cancellation.isCancelled(); }

void TwSiteGenerator::report(const wxString& status) const {
    TwNotificationCenter::defaultCenter().post(TW_SAVED_FILE_NOTIFICATION, status, TwDelivery::Soon);
}

TwSiteGenerationResult TwSiteGenerator::generate() {
    // Clearing the flag lets a generator that was cancelled run again.
    m_cancellation.reset();
    TwSiteSettings& settings = m_site.settings();
    // The site's own settings are raised to at least one row and one column, so a stored 0 becomes
    // 1.
    settings.numberOfTableRows = std::max(settings.numberOfTableRows, 1);
    settings.numberOfTableColumns = std::max(settings.numberOfTableColumns, 1);
    // The run starts with the open problems as its warnings, so a site with an unreadable photo is
    // marked incomplete from the start.
    TwSiteRun run(settings, m_openProblems);
    report("Saving html files...");

    // Returning true on a cancel only skips the remaining steps, and the status below tells a
    // cancel apart from success. Returning false means a step recorded its reason through
    // run.fail.
    const bool ok = [&] {
        if (!run.open(m_site.name(), m_outputFolder)) return false;
        run.deletePreviousPages();
        const wxString favicon = TwPlaceSiteIcon(run);
        if (!TwCopyThemeFiles(run)) return false;
        TwSiteTemplates templates(run);
        templates.fill(favicon, m_scriptLibraryURL);
        if (!templates.writeTextPages() || !TwWriteDefaultStyleSheet(run)) return false;
        if (isCancelled()) return true;
        TwSitePhotoPasses photos(run, m_images, m_cancellation, m_progressHandler);
        if (!photos.run()) return false;
        if (isCancelled()) return true;
        // The first photo that could be opened goes to the gallery, or null when none could.
        const auto firstPhoto = std::find_if(m_images.begin(), m_images.end(), [](const auto& image) { return image != nullptr; });
        TwSiteGalleryPages gallery(run, templates, photos.files(), m_captions,
                                   settings.showPhotoDetails ? m_details : std::vector<wxString>(),
                                   firstPhoto == m_images.end() ? nullptr : firstPhoto->get());
        return TwWriteThumbnailStyleSheet(run) && gallery.writeFirstPage() && gallery.writeGalleryPages();
    }();
    // The record is taken on every path, also after a failure or cancel, so the steps that did run
    // replace their keys in the saved-files record.
    m_record = run.finishRecord();

    TwSiteGenerationResult result;
    result.warnings = run.warnings;
    result.incomplete = run.incomplete;
    // A failure is reported even when the run was also cancelled. Otherwise a set flag makes the
    // status Cancelled, and the default Done stands.
    if (!ok) {
        result.status = TwSiteGenerationResult::Status::Failed;
        result.reason = run.failure;
    } else if (isCancelled()) {
        result.status = TwSiteGenerationResult::Status::Cancelled;
    }
    return result;
}
