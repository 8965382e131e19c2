// The site generator: turns one site into a folder of static web files in
// Sites/<name>: four pages from the theme's templates, the theme's style
// sheets and images with default.css rewritten from the settings,
// thumbnails.css, the site icon, page images, the pop-up viewer, and the
// full-size photos and thumbnails rendered with the site's effect.
//
//   site.TwimagesArray = photo records in display order;
//   TwSiteGenerator exporter(site, site.TwimagesArray);
//   exporter.setScriptLibraryURL(setting);       // empty: the site's own jQuery copy
//   TwSiteGenerationResult result = exporter.generate();   // worker thread
//   site.settings().saveInfo = exporter.savedFiles();    // also after a cancel or failure
//   if (result.status == TwSiteGenerationResult::Status::Done) upload the folder;
//
// Progress: "TW_SAVED_FILE_NOTIFICATION" with "Saving html files...", the
// image writer's "Processing image %ld of %ld" and "Canceling..."; the
// same as numbers, on the run's thread, through setProgressHandler().
// "TW_CANCEL_SAVE" (or cancel()) stops the run before the photo export,
// after the full-size photos or after the thumbnails, and stops the photo
// export itself before its next photo.
//
// The saved-files record is the previous saveInfo with every step that ran
// replacing its keys, so a run that stops early still lets the next one
// delete the files of photos that left the site.
//
// A run (TwSiteRun) goes through its passes in order: TwSiteThemeFiles,
// TwSiteTemplates (pages 3 and 4), TwSiteStyleFiles, TwSitePhotoPasses,
// then TwSiteGalleryPages (page 1 and the gallery pages).
#pragma once

#include "TwPlist.h"
#include "TwSite.h"
#include "TwSiteCancellation.h"

#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TwImage;

struct TwSiteGenerationResult {
    enum class Status { Done, Cancelled, Failed };
    Status status = Status::Done;
    std::string reason;  // why the run failed
    // What the site lacks or what was used instead (a photo that cannot be
    // read, a missing template or picture, a pop-up style replaced by the
    // default), in the order found.
    std::vector<std::string> warnings;
    bool incomplete = false;  // something of the site is missing (not just replaced)
    bool done() const { return status == Status::Done; }
};

class TwSiteGenerator {
public:
    // initWithSite: a caption and an image per record, in order. The
    // site must outlive the generator and stay unedited during the run.
    TwSiteGenerator(TwSite& site, const std::vector<TwSitePhotoRef>& records);
    ~TwSiteGenerator();
    TwSiteGenerator(const TwSiteGenerator&) = delete;
    TwSiteGenerator& operator=(const TwSiteGenerator&) = delete;

    // Replaces the images (captions unchanged).
    void setTwImages(const std::vector<TwSitePhotoRef>& records);
    // The script library the pop-up viewer loads; empty for the jQuery copy
    // in the site's colorbox folder.
    void setScriptLibraryURL(const wxString& url) { m_scriptLibraryURL = url; }

    // Writes into folder (which must lie inside the data folder's temp
    // folder) instead of the site's own: the settings editor's preview.
    void setOutputFolder(const std::filesystem::path& folder) { m_outputFolder = folder; }

    // Any thread.
    void cancel();
    bool isCancelled() const;

    TwSiteGenerationResult generate();

    // The record that becomes the site's saveInfo.
    const TwPlistValue& savedFiles() const { return m_record; }

    // Each photo pass; the second of each pair writes the other width.
    enum class Phase { FullSize, SmallFullSize, Thumbnails, LargeThumbnails };
    // Where a run is: the photo pass under way, and the photo files begun of
    // all the photo files of the run (what a progress bar shows).
    struct Progress {
        Phase pass;
        unsigned filesBegun;
        unsigned filesToDo;
    };
    // Called on the run's thread as each photo pass starts and as each of its
    // photos is begun. A cancel() from it takes effect before the next photo.
    void setProgressHandler(std::function<void(const Progress&)> handler) { m_progressHandler = std::move(handler); }

private:
    void report(const wxString& status) const;

    TwSite& m_site;
    std::vector<std::unique_ptr<TwImage>> m_images;  // null where the photo could not be opened
    std::vector<wxString> m_captions;
    std::vector<wxString> m_details;  // each photo's date and camera line; shown when the settings ask
    std::vector<std::string> m_openProblems;  // photos that cannot be opened
    wxString m_scriptLibraryURL;
    std::filesystem::path m_outputFolder;

    TwSiteCancellation m_cancellation;
    std::uint64_t m_cancelObserver = 0;
    std::function<void(const Progress&)> m_progressHandler;
    TwPlistValue m_record = TwPlistValue::dictionary();  // of the last run
};
