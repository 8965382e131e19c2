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
//   site.gallerySettings().saveInfo = exporter.savedFiles();    // also after a cancel or failure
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
#pragma once

#include "TwSite.h"
#include "TwThumbnailEntry.h"
#include "TwPageTemplates.h"
#include "TwPlist.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class TwImage;
class TwImageExporter;
struct TwImageExportSettings;
class TwTheme;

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
    struct Paths;
    using Template = std::optional<wxString>;

    bool fail(const std::string& reason);
    void gap(const wxString& what, bool incomplete = true);
    void report(const wxString& status) const;
    bool prepareSiteFolder();
    void deletePreviousPages();
    bool writeSiteIcon();
    bool copyThemeFiles();
    void readTemplates();
    void fillTemplates();
    std::optional<wxString> pageVisual(int page);
    bool writeTextPages();
    bool writeStyleSheet();
    bool exportPhotos();
    bool runPhotoPass(TwImageExportSettings& settings, unsigned startFile, Phase phase, std::vector<std::string>& slots);
    void dropFullSizeFiles();
    void buildEntries();
    bool writeThumbnailCss();
    std::optional<wxString> pageOneImage();
    bool writeFirstPage();
    bool galleryPagesWritten() const;  // page 2 is shown and its template was read
    bool writeGalleryPages();
    bool writePage(const wxString& fileName, const wxString& html);
    void finishRecord();

    TwSite& m_site;
    TwSiteSettings& m_settings;
    std::vector<std::unique_ptr<TwImage>> m_images;  // null where the photo could not be opened
    std::vector<wxString> m_captions;
    std::vector<std::string> m_openProblems;  // photos that cannot be opened
    wxString m_scriptLibraryURL;
    std::filesystem::path m_outputFolder;

    mutable std::mutex m_lock;  // guards m_cancel and m_activeExporter
    bool m_cancel = false;
    TwImageExporter* m_activeExporter = nullptr;
    std::uint64_t m_cancelObserver = 0;
    std::function<void(const Progress&)> m_progressHandler;

    // One run.
    std::shared_ptr<const TwTheme> m_theme;
    std::unique_ptr<Paths> m_paths;
    TwPageNames m_pages;
    std::array<Template, 4> m_templates;
    wxString m_faviconMarkup;
    // One per photo and pass, "" for none.
    std::vector<std::string> m_fullSizeSlots, m_smallFullSizeSlots, m_thumbnailSlots, m_largeThumbnailSlots;
    std::vector<TwThumbnailEntry> m_entries;
    std::vector<std::string> m_writtenPages;
    std::string m_failure;
    std::vector<std::string> m_warnings;
    bool m_incomplete = false;
    TwPlistValue m_record = TwPlistValue::dictionary();
};
