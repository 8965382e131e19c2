/*
 * Writes each image of a list to its own file in the output folder. exportImages resets the run
 * state, compares the settings with the previous run's and checks the folder. It then walks the
 * list in order, naming each photo on the calling thread and handing renders to a two-thread pool.
 * Each photo's outcome goes into its own slot, and all slots are recorded in list order only after
 * the pool has finished. Counters, results, saved paths and the source record are therefore filled
 * on one thread. Photos whose files match the previous run's record are not rendered again, and
 * old files no current photo holds are removed afterwards.
 */
#include "TwImageExporter.h"

#include "TwEffectDictionary.h"
#include "TwExportWorkPool.h"
#include "TwImage.h"
#include "TwImageExportSettingsSerializer.h"
#include "TwImagingLog.h"
#include "TwNotifications.h"
#include "TwPublishedMetadata.h"
#include "TwSafePaths.h"
#include "TwScopedPreset.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <unordered_set>

namespace fs = std::filesystem;

namespace {

constexpr unsigned kRenderThreads = 2;

// Types 1 to 5 map directly. Any other value keeps the source's own type, except that ICO or an
// unrecognised extension becomes JPEG; for example "a.ico" with type 0 is written as JPEG.
TwImageFileType fileTypeFor(int outputFileType, const std::string& sourcePath) {
    switch (outputFileType) {
        case 1: return TwImageFileType::PNG;
        case 2: return TwImageFileType::GIF;
        case 3: return TwImageFileType::TIFF;
        case 4: return TwImageFileType::JPEG;
        case 5: return TwImageFileType::BMP;
        default: {
            const auto own = TwImageFileTypeFromExtension(TwSplitSourceName(sourcePath).extension);
            if (own && *own != TwImageFileType::ICO) return *own;
            return TwImageFileType::JPEG;
        }
    }
}

// A directory, a missing path or a filesystem error all count as no file.
bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

// The observer captures this, so the destructor must remove it before the object goes away. cancel
// can then run on the posting thread, which is why the flag is locked.
TwImageExporter::TwImageExporter() {
    m_cancelObserver = TwNotificationCenter::defaultCenter().addObserver(
        this, TW_CANCEL_SAVE, [this](const TwNotification&) { cancel(); });
}

// Delegates to the default constructor so every constructor registers the cancel observer exactly
// once.
TwImageExporter::TwImageExporter(std::vector<TwImage*> images) : TwImageExporter() {
    m_images = std::move(images);
}

TwImageExporter::TwImageExporter(std::vector<TwImage*> images, const TwImageExportSettings& settings)
    : TwImageExporter(std::move(images)) {
    m_settings = settings;
}

TwImageExporter::~TwImageExporter() { TwNotificationCenter::defaultCenter().removeObserver(m_cancelObserver); }

void TwImageExporter::cancel() {
    const std::lock_guard guard(m_lock);
    m_cancel = true;
}

bool TwImageExporter::isCancelled() const {
    const std::lock_guard guard(m_lock);
    return m_cancel;
}

// Empty slots (photos without a file) are dropped. Old files whose deletion failed are appended so
// the next run tries them again.
std::vector<std::string> TwImageExporter::getRecordedPaths() const {
    std::vector<std::string> recorded;
    for (const std::string& path : m_savedPaths)
        if (!path.empty()) recorded.push_back(path);
    recorded.insert(recorded.end(), m_leftoverPaths.begin(), m_leftoverPaths.end());
    return recorded;
}

bool TwImageExporter::exportImagesWithTwExportSettings(const TwImageExportSettings& settings) {
    m_settings = settings;
    return exportImages();
}

// Must run before any naming. The counter restarts at 1 and taken names are cleared, so two runs
// over the same list give the same names. A date set by setNamingDate outlives runs; otherwise
// each run takes today.
void TwImageExporter::resetRun() {
    m_results.clear();
    m_savedPaths.assign(m_images.size(), std::string());
    m_leftoverPaths.clear();
    m_recordedSources = TwPlistValue::dictionary();
    m_error.clear();
    m_skippedFiles = m_errorFiles = m_writtenFiles = 0;
    m_iterator = 1;
    m_takenNames.clear();
    m_runDate = m_namingDate.value_or(TwExportDate::today());
}

// Field by field: the previous dictionary read into a fresh record (defaults
// for missing keys) against the current settings, and the same preset ("" =
// none on both sides). Without a previous record nothing matches.
bool TwImageExporter::settingsMatchPrevious() const {
    // A different preset name, for example one now against "" before, means no file of the last
    // run can be reused.
    if (!previousExportSettings.isDictionary() || previousEffect != m_settings.effectName) return false;
    return TwImageExportSettingsSerializer::settingsFromDictionary(previousExportSettings)
        .sameDictionaryFields(m_settings);
}

// The source file (path, modification time to the nanosecond, size), the
// render size and how the file is written (chroma, credit); the settings and
// preset are compared as a whole.
std::string TwImageExporter::madeFrom(const TwImage& image) const {
    // Empty when the source cannot be stat'ed; unchangedSince never accepts an empty description,
    // so such a photo is always rendered.
    const std::string& source = image.getSourceFilePath();
    struct stat info {};
    if (source.empty() || ::stat(source.c_str(), &info) != 0) return {};
    const TwSize size = getScaledSizeFromSettings(image);
    const bool aspect = m_settings.retainAspect && m_settings.outputSizeOption == 4;
    // One field per line, so a change in the source's path, modification time, size, rounded
    // render size, fill mode, chroma or credit text forces a re-render.
    return source + "\n" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + "\n" +
           std::to_string(info.st_size) + "\n" + std::to_string(TwRoundPixelSize(size.width)) + "x" +
           std::to_string(TwRoundPixelSize(size.height)) + (aspect ? " filled" : "") + "\n" +
           (m_settings.fullChroma ? "progressive 4:4:4" : "progressive 4:2:0") + "\ncredit " +
           m_settings.copyrightWhenNone;
}

bool TwImageExporter::unchangedSince(const std::string& path, const std::string& made) const {
    // The record is keyed by file name, not full path. A file removed by hand is rendered again
    // even when its record matches.
    if (!m_settingsMatch || made.empty() || !fileExists(path)) return false;
    const TwPlistValue* previous = previousSources.find(fs::path(path).filename().string());
    return previous && previous->isString() && previous->asString() == made;
}

bool TwImageExporter::prepareOutputFolder() {
    if (m_settings.outputDir.empty()) {
        m_error = "No output folder is set for the photos.";
        return false;
    }
    std::error_code ec;
    // Errors from create_directories are ignored; the is_directory test below decides.
    fs::create_directories(m_settings.outputDir, ec);
    if (!fs::is_directory(m_settings.outputDir, ec)) {
        m_error = "Cannot create the folder \"" + m_settings.outputDir + "\" for the photos.";
        return false;
    }
    // Creating files needs both write and search permission on the folder.
    if (::access(m_settings.outputDir.c_str(), W_OK | X_OK) != 0) {
        m_error = "Cannot write into the folder \"" + m_settings.outputDir + "\".";
        return false;
    }
    return true;
}

void TwImageExporter::postProgress() {
    // Advanced before each photo is handled, including missing and unchanged ones, so the count
    // grows by one per photo reached.
    ++startFile;
    if (progressHandler) progressHandler(startFile);
    TwNotificationCenter::defaultCenter().post(
        TW_SAVED_FILE_NOTIFICATION,
        wxString::Format("Processing image %ld of %ld", static_cast<long>(startFile), static_cast<long>(totalFiles)),
        TwDelivery::Soon);
}

bool TwImageExporter::exportImages() {
    resetRun();
    m_settingsMatch = settingsMatchPrevious();
    if (!prepareOutputFolder()) {
        TwLogImagingFailure("image export", m_error);
        return false;
    }
    std::optional<TwPlistValue> preset;
    // Looked up once and shared by all renders. An unknown name leaves preset empty, and photos
    // are rendered without an effect.
    if (!m_settings.effectName.empty()) preset = TwEffectDictionary::getDictionaryByTitle(m_settings.effectName);

    std::vector<PhotoResult> photos(m_images.size());
    {
        TwExportWorkPool pool(kRenderThreads);
        std::unordered_set<const TwImage*> handedOut;
        for (std::size_t i = 0; i < m_images.size(); ++i) {
            // Waiting before the cancel check means a cancel that arrives during a long render
            // stops the next photo from starting.
            pool.waitForFreeWorker();
            if (isCancelled()) break;
            postProgress();
            if (!m_images[i]) {  // no image: a failed photo that still takes its number
                // Names kept from the source never use the counter, so only counted names skip a
                // number.
                if (!m_settings.doNotRenameFile) ++m_iterator;
                photos[i] = {Outcome::Failed, {}, {}};
                continue;
            }
            // Named here, in list order on this thread, because getSaveName advances m_iterator
            // and m_takenNames. Doing it inside a task would race and reorder the names.
            const std::string path = getSavePathAndName(*m_images[i]);
            const std::string made = madeFrom(*m_images[i]);
            // An unchanged photo keeps its path and record without a render or write.
            if (unchangedSince(path, made)) {
                photos[i] = {Outcome::Unchanged, path, made};
                continue;
            }
            // The same image twice in the list: never render it on two threads.
            if (!handedOut.insert(m_images[i]).second) pool.waitAll();
            // Each task writes only its own slot. photos and preset outlive every task because the
            // pool's scope ends first.
            pool.submit([this, &photos, &preset, i, path, made] {
                photos[i] = exportOne(*m_images[i], path, preset);
                photos[i].madeFrom = made;
            });
        }
    }  // the pool finishes what it was handed
    // Recorded after the pool is gone, so counts and results need no lock and keep list order.
    for (std::size_t i = 0; i < photos.size(); ++i) record(i, photos[i]);
    // Runs only after m_savedPaths is complete; otherwise a file kept by this run could be
    // deleted.
    deleteOldFiles();
    m_results.insert(m_results.begin(), {"Saved " + std::to_string(m_writtenFiles) + " files.",
                                         "Skipped " + std::to_string(m_skippedFiles) + " files.",
                                         "Error saving " + std::to_string(m_errorFiles) + " files."});
    // A cancelled run still records and cleans up what it finished, but reports false.
    return !isCancelled();
}

void TwImageExporter::record(std::size_t slot, const PhotoResult& photo) {
    switch (photo.outcome) {
        // A photo not reached keeps its "" slot and gets no record.
        case Outcome::NotReached: return;
        case Outcome::Failed: ++m_errorFiles; return;
        case Outcome::Written:
            ++m_writtenFiles;
            m_results.push_back(fs::path(photo.path).filename().string());
            break;
        case Outcome::Skipped: ++m_skippedFiles; break;
        case Outcome::Unchanged: break;
    }
    // saveImage passes a slot past the end, so for it only the counts, results and source record
    // change.
    if (slot < m_savedPaths.size()) m_savedPaths[slot] = photo.path;
    // A skipped file was not made by this run, so it gets no record and the next run renders it
    // again.
    if (photo.outcome != Outcome::Skipped && !photo.madeFrom.empty())
        m_recordedSources.set(fs::path(photo.path).filename().string(), TwPlistValue::string(photo.madeFrom));
}

TwImageExporter::PhotoResult TwImageExporter::exportOne(TwImage& image, const std::string& path,
                                                        const std::optional<TwPlistValue>& preset) const {
    try {
        std::unique_ptr<TwScopedPreset> applied;
        // Applied only for this render and removed when applied is destroyed, including when the
        // render throws.
        if (preset) applied = std::make_unique<TwScopedPreset>(image, *preset);
        // Fill-and-crop applies only to the exact custom size, option 4.
        const bool aspect = m_settings.retainAspect && m_settings.outputSizeOption == 4;
        const TwPlatformImage rendered = image.getResultImageWithoutCaching(getScaledSizeFromSettings(image), aspect);
        const Outcome outcome = writeOne(rendered, image, path);
        return {outcome, outcome == Outcome::Failed ? std::string() : path, {}};
    } catch (const std::exception& error) {
        TwLogImagingFailure("cannot export " + path, error.what());
        return {Outcome::Failed, {}, {}};
    }
}

TwImageExporter::Outcome TwImageExporter::writeOne(const TwPlatformImage& rendered, const TwImage& source,
                                                   const std::string& path) const {
    // The overwrite rule is checked before the render result, so a kept file counts as skipped
    // even when its render failed.
    if (fileExists(path)) {
        const bool skip = m_settings.overwriteOption == 2 ||
                          (m_settings.overwriteOption == 1 &&
                           ::strcasecmp(path.c_str(), source.getSourceFilePath().c_str()) == 0);
        if (skip) return Outcome::Skipped;
    }
    if (rendered.isNone()) {
        TwLogImagingFailure("cannot export " + path, "the photo could not be rendered");
        return Outcome::Failed;
    }
    const TwImageFileType type = fileTypeFor(m_settings.outputFileType, source.getSourceFilePath());
    const TwJpegOptions jpeg{
        .factor = m_settings.outputFileType == 4 ? m_settings.jpgCompressionFactor : kTwDefaultJpegFactor,
        .progressive = true,
        .chroma = m_settings.fullChroma ? TwJpegChroma::Full : TwJpegChroma::Halved};
    std::string why;
    std::optional<std::string> bytes = TwEncodeImage(rendered, type, jpeg, &why);
    if (!bytes) {
        TwLogImagingFailure("cannot export " + path, why);
        return Outcome::Failed;
    }
    // Without its credit the photo is still safe to publish: written, and logged.
    if (!TwAddPublishedMetadata(*bytes, type, source.getSourceFilePath(), {m_settings.copyrightWhenNone}, &why))
        TwLogImagingFailure("no credit kept in " + path, why);
    const TwWriteResult written = TwWriteFileAtomically(path, *bytes);
    if (!written) TwLogImagingFailure("cannot export " + path, written.error);
    return written ? Outcome::Written : Outcome::Failed;
}

std::string TwImageExporter::saveImage(const TwPlatformImage& rendered, const TwImage& source,
                                       const std::string& path) {
    const Outcome outcome = writeOne(rendered, source, path);
    const PhotoResult photo{outcome, outcome == Outcome::Failed ? std::string() : path, {}};
    record(m_savedPaths.size(), photo);
    return photo.path;
}

// Files of the last run that no photo has now. Stored paths are used only
// inside the output folder, and only files (a link is removed, not followed).
void TwImageExporter::deleteOldFiles() {
    // A path saved this run is kept even when it was also in the old list, for example a photo
    // that keeps its name.
    const std::set<std::string> kept(m_savedPaths.begin(), m_savedPaths.end());
    std::set<std::string> seen;
    for (const std::string& old : previouslyExportedFiles) {
        // Empty entries and repeated paths are passed over, so each old path is tried once.
        if (old.empty() || kept.count(old) || !seen.insert(old).second) continue;
        std::error_code ec;
        const auto status = fs::symlink_status(old, ec);
        // A path that is already gone is passed over without a log entry.
        if (ec || !fs::exists(status)) continue;
        if (fs::is_directory(status) || !TwIsStrictlyInside(old, m_settings.outputDir)) {
            TwLogImagingFailure("old export file not deleted", old + " is not a file of " + m_settings.outputDir);
            continue;
        }
        // A failed delete goes into m_leftoverPaths, so getRecordedPaths hands it to the next run
        // to retry.
        if (!fs::remove(old, ec) || ec) m_leftoverPaths.push_back(old);
    }
}

TwSize TwImageExporter::getScaledSize(float srcWidth, float srcHeight, float maxWidth, float maxHeight,
                                        bool doNotMakeBigger) {
    // With doNotMakeBigger, a photo smaller than the box in both sides keeps its size. For
    // example, 500×400 in a 640×480 box stays 500×400.
    if (doNotMakeBigger && srcWidth < maxWidth && srcHeight < maxHeight) return {srcWidth, srcHeight};
    if (srcWidth <= 0 || srcHeight <= 0) return {0, 0};
    // Portrait photos are fitted to the box height, others to its width. In a 1024×768 box,
    // 1000×2000 gives 384×768 and 3000×2000 gives 1024×682.67.
    if (srcWidth < srcHeight) return {srcWidth * maxHeight / srcHeight, maxHeight};
    return {maxWidth, srcHeight * maxWidth / srcWidth};
}

TwSize TwImageExporter::getScaledSizeFromSettings(const TwImage& image) const {
    const float w = image.getSourceImageWidthAsFloat(), h = image.getSourceImageHeightAsFloat();
    const bool smaller = m_settings.onlyMakeSmaller;
    switch (m_settings.outputSizeOption) {
        case 1: return getScaledSize(w, h, 800, 600, smaller);
        case 2: return getScaledSize(w, h, 1024, 768, smaller);
        case 3: return getScaledSize(w, h, 320, 240, smaller);
        // Option 4 ignores onlyMakeSmaller and the photo's proportions; filling is left to the
        // render.
        case 4: return {m_settings.customSizeWidth, m_settings.customSizeHeight};
        case 5:
            // Percentages of each side: 50 and 50 on 2000×1500 give 1000×750.
            return {m_settings.customSizeWidthPercent * 0.01f * w, m_settings.customSizeHeightPercent * 0.01f * h};
        case 6: return {w, h};
        default: return getScaledSize(w, h, 640, 480, smaller);
    }
}

std::string TwImageExporter::getSavePathAndName(const TwImage& image) {
    std::string folder = m_settings.outputDir;
    // A slash is added only when missing, so "out" and "out/" give the same path.
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + getSaveName(image);
}

std::string TwImageExporter::getSaveName(const TwImage& image) {
    const TwSourceNameParts source = TwSplitSourceName(image.getSourceFilePath());
    std::string name;
    if (m_settings.doNotRenameFile) {
        // The source's base name is kept; only the extension can follow the file type.
        name = source.base + "." + TwExportExtension(m_settings.outputFileType, source.extension, true);
    } else {
        // An empty prefix gives names starting "Untitled_".
        const std::string prefix = m_settings.renamePrefix.empty() ? "Untitled" : m_settings.renamePrefix;
        name = prefix + "_" + TwExportCounterText(m_settings.namingOption, m_iterator++, m_runDate) + "." +
               TwExportExtension(m_settings.outputFileType, source.extension, false);
    }
    // Made safe as a file name, then unique against names already taken this run, so two photos
    // with the same name get distinct files.
    return TwUniqueFileName(TwSafeFileName(name), m_takenNames);
}
