// The image writer: renders a list of editable images into files in one
// output folder, following TwImageExportSettings (size rule, file type and
// JPEG factor, naming rule, overwrite rule, effect preset). Two photos are
// rendered at a time; names, results and progress texts keep list order.
//
// Progress: one "TW_SAVED_FILE_NOTIFICATION" (soon, text "Processing image
// %ld of %ld") per photo. "TW_CANCEL_SAVE" (or cancel()) stops the export
// before its next photo; photos already being written are finished, so only
// complete files are left and every one of them is in the record.
//
// How the site generator uses it, once for the full-size photos and once for
// the thumbnails of a site, each with its own saved record:
//
//   TwImageExporter exporter(images, settings);      // settings.outputDir, .effectName set
//   exporter.previousExportSettings = saved.settings;  // dictionary of the last run (None: first run)
//   exporter.previousEffect = saved.effect;            // effectName of the last run
//   exporter.previouslyExportedFiles = saved.files;    // getRecordedPaths() of the last run
//   exporter.previousSources = saved.sources;          // getRecordedSources() of the last run
//   exporter.totalFiles = 2 * images.size(); exporter.startFile = 0 (or the first run's startFile);
//   exporter.exportImages();                           // on the worker thread
//   link photo i to exporter.getSavedPaths()[i];       // "" when photo i has no file
//   saved = {TwImageExportSettingsSerializer::newDictionaryFromTwExportSettings(settings),
//            settings.effectName, exporter.getRecordedPaths(), exporter.getRecordedSources()};
//
// With the same settings and preset as the last run, a photo is skipped
// when the file at its output name was made from the same source file (path,
// modification time and size) at the same render size; names can move
// between photos from run to run (a removed photo, a "_2" suffix), so a
// file's name alone never decides. Files of the last run that no photo has now are
// deleted (only inside the output folder). The images must not be used by
// another thread during the export: a preset is applied to them for the
// render and taken off again.
#pragma once

#include "TwExportNaming.h"
#include "TwImageExportSettings.h"
#include "TwImageUtilities.h"
#include "TwNotificationCenter.h"
#include "TwPlist.h"

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TwImage;

class TwImageExporter {
public:
    TwImageExporter();
    explicit TwImageExporter(std::vector<TwImage*> images);
    TwImageExporter(std::vector<TwImage*> images, const TwImageExportSettings& settings);
    ~TwImageExporter();
    TwImageExporter(const TwImageExporter&) = delete;
    TwImageExporter& operator=(const TwImageExporter&) = delete;

    void setTwImages(std::vector<TwImage*> images) { m_images = std::move(images); }
    void setTwExportSettings(const TwImageExportSettings& settings) { m_settings = settings; }

    // What the caller knows of the previous export, set before exportImages().
    TwPlistValue previousExportSettings;               // None when there was no previous export
    std::vector<std::string> previouslyExportedFiles;  // its getRecordedPaths()
    std::string previousEffect;                        // its effect name; "" for none
    TwPlistValue previousSources;                      // its getRecordedSources(); None when unknown
    unsigned totalFiles = 0;                           // for the progress text
    unsigned startFile = 0;                            // advanced once per photo
    // Called on the export's thread with startFile each time it advances.
    std::function<void(unsigned startFile)> progressHandler;

    // Runs one export on the calling thread. False when it could not start
    // (no writable output folder; see getError()) or was cancelled.
    bool exportImages();
    bool exportImagesWithTwExportSettings(const TwImageExportSettings& settings);
    void cancel();  // any thread; stays in force for this writer
    bool isCancelled() const;

    // One slot per image, in list order: the file of that photo after this
    // export (written, skipped or left in place), "" when it has none.
    const std::vector<std::string>& getSavedPaths() const { return m_savedPaths; }
    // Every file of this export that is on disk: the saved paths and any old
    // file that could not be deleted. Pass it as previouslyExportedFiles.
    std::vector<std::string> getRecordedPaths() const;
    // What each file written or kept by this export was made from: a
    // dictionary from output file name to a description of the source file
    // and render size. Pass it as previousSources.
    const TwPlistValue& getRecordedSources() const { return m_recordedSources; }
    // "Saved %d files.", "Skipped %d files.", "Error saving %d files.", then
    // the names of the written files in list order.
    const std::vector<std::string>& getResults() const { return m_results; }
    const std::string& getError() const { return m_error; }
    int writtenFiles() const { return m_writtenFiles; }
    int skippedFiles() const { return m_skippedFiles; }
    int errorFiles() const { return m_errorFiles; }

    // The render size of a photo by the size rule.
    TwSize getScaledSizeFromSettings(const TwImage& image) const;
    static TwSize getScaledSize(float srcWidth, float srcHeight, float maxWidth, float maxHeight,
                                  bool doNotMakeBigger);
    // outputDir, "/" and getSaveName(); advances the naming counter.
    std::string getSavePathAndName(const TwImage& image);
    // The file name by the naming rule (counter advanced), unique within
    // this export.
    std::string getSaveName(const TwImage& image);
    // Writes one render by the overwrite rule; the path, or "" on an error.
    std::string saveImage(const TwPlatformImage& rendered, const TwImage& source, const std::string& path);

    // The date used by date-bearing names (today by default).
    void setNamingDate(const TwExportDate& date) {
        m_namingDate = date;
        m_runDate = date;
    }

private:
    // NotReached: cancelled before it; Unchanged: its file of the last run
    // stays; Skipped: the overwrite rule kept an existing file.
    enum class Outcome { NotReached, Unchanged, Written, Skipped, Failed };
    struct PhotoResult {
        Outcome outcome = Outcome::NotReached;
        std::string path;
        std::string madeFrom;  // the source and render size of a written or unchanged file
    };

    bool settingsMatchPrevious() const;
    std::string madeFrom(const TwImage& image) const;
    bool unchangedSince(const std::string& path, const std::string& madeFrom) const;
    bool prepareOutputFolder();
    void resetRun();
    PhotoResult exportOne(TwImage& image, const std::string& path, const std::optional<TwPlistValue>& preset) const;
    Outcome writeOne(const TwPlatformImage& rendered, const TwImage& source, const std::string& path) const;
    void record(std::size_t slot, const PhotoResult& photo);
    void deleteOldFiles();
    void postProgress();

    std::vector<TwImage*> m_images;
    TwImageExportSettings m_settings;
    std::vector<std::string> m_results;
    std::vector<std::string> m_savedPaths;
    std::vector<std::string> m_leftoverPaths;
    TwPlistValue m_recordedSources = TwPlistValue::dictionary();
    std::string m_error;
    int m_iterator = 1;
    bool m_settingsMatch = false;
    int m_skippedFiles = 0, m_errorFiles = 0, m_writtenFiles = 0;
    std::set<std::string> m_takenNames;
    std::optional<TwExportDate> m_namingDate;
    TwExportDate m_runDate = TwExportDate::today();

    mutable std::mutex m_lock;  // guards m_cancel
    bool m_cancel = false;
    TwObserverId m_cancelObserver = 0;
};
