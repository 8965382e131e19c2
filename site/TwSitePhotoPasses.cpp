/*
 * Exports a run's photos in up to four TwImageExporter passes. Each pass writes one folder of the
 * site and records, under its own saveInfo keys, the files it wrote and its settings, effect and
 * sources. Before each pass the exporter gets that pass's entries from the last run's record, and
 * afterwards those entries are replaced. Progress counts files across all four passes together.
 * The shared cancellation is attached to each exporter only while that exporter runs.
 */
#include "TwSitePhotoPasses.h"

#include "TwImageExporter.h"
#include "TwImageExportSettingsSerializer.h"
#include "TwSafePaths.h"
#include "TwSiteCancellation.h"
#include "TwSiteRun.h"

#include <array>

namespace fs = std::filesystem;

namespace {

// The saveInfo keys of a pass.
struct PassKeys {
    const char* files;
    const char* settings;
    const char* effect;
    const char* sources;  // what each file was made from, by file name
};
// By phase: full size, small full size, thumbnails, large thumbnails.
constexpr std::array<PassKeys, 4> kPassKeys = {{
    {"savedFullSizeImages", "savedFullSizeExportSettings", "fullSizeEffect", "savedFullSizeSources"},
    {"savedSmallFullSizeImages", "savedSmallFullSizeExportSettings", "smallFullSizeEffect", "savedSmallFullSizeSources"},
    {"savedThumbnailImages", "savedThumbnailExportSettings", "thumbnailEffect", "savedThumbnailSources"},
    {"savedLargeThumbnailImages", "savedLargeThumbnailExportSettings", "largeThumbnailEffect",
     "savedLargeThumbnailSources"},
}};
// The second width of the full-size photos fits phones: a box of 640 × 480.
constexpr int kSmallFullSizeOption = 0;
// Large thumbnails are always written as this file type and quality factor, whatever the small
// thumbnails use.
constexpr int kLargeThumbnailFileType = 4;  // JPEG
constexpr float kLargeThumbnailJpegFactor = 0.7f;

// Phase values index kPassKeys directly, so the enum's order must match the array's rows.
const PassKeys& keysOf(TwSiteGenerator::Phase phase) { return kPassKeys[static_cast<std::size_t>(phase)]; }

// How every published photo of the site is written.
void applyPhotoFileSettings(const TwSiteSettings& site, TwImageExportSettings& pass) {
    pass.fullChroma = site.bestQualityPhotos;
    const std::string author(site.author.Strip(wxString::both).utf8_str());
    pass.copyrightWhenNone = site.authorCopyrightInPhotos && !author.empty() ? "\u00a9 " + author : std::string();
}

}  // namespace

TwSitePhotoPasses::TwSitePhotoPasses(TwSiteRun& run, const std::vector<std::unique_ptr<TwImage>>& images,
                                     TwSiteCancellation& cancellation, const ProgressHandler& progress)
    : m_run(run), m_cancellation(cancellation), m_progress(progress) {
    // Raw pointers into the generator's images, with nulls kept in place, so the generator's
    // vector must outlive this object.
    for (const auto& image : images) m_images.push_back(image.get());
}

bool TwSitePhotoPasses::run() {
    const unsigned n = static_cast<unsigned>(m_images.size());
    // Each list starts with one empty path per photo, so a pass that is skipped or stops early
    // leaves "" for every photo.
    for (auto* files : {&m_files.fullSize, &m_files.smallFullSize, &m_files.thumbnails, &m_files.largeThumbnails})
        files->assign(n, std::string());
    TwSiteSettings& settings = m_run.settings;
    const fs::path& site = m_run.folders.site;
    const std::string effect(settings.imageEffect.utf8_str());
    if (settings.uploadFullSizeImages) {
        // The site's own full-size settings are edited in place, so the folder, effect and photo
        // settings set here stay in the site's settings.
        TwImageExportSettings& full = settings.fullSizeExportSettings;
        full.doNotRenameFile = true;
        full.outputDir = (site / "fullsize").string() + "/";
        full.effectName = effect;
        applyPhotoFileSettings(settings, full);
        // startFile counts across all passes: with n photos, the passes start at 0, n, 2n and 3n
        // of 4n. For example, 10 photos give 0, 10, 20 and 30 of 40.
        if (!runPass(full, 0, Phase::FullSize, m_files.fullSize)) return false;
        if (m_cancellation.isCancelled()) return true;
        TwImageExportSettings small = full;  // a copy: the site keeps its own choice
        small.outputDir = (site / "fullsize" / "small").string() + "/";
        small.outputSizeOption = kSmallFullSizeOption;
        small.onlyMakeSmaller = true;
        if (!runPass(small, n, Phase::SmallFullSize, m_files.smallFullSize)) return false;
        if (m_cancellation.isCancelled()) return true;
    } else {
        // With full-size photos off, the thumbnails still start at 2n, so progress jumps past the
        // two skipped passes.
        dropFullSizeFiles();
    }
    TwImageExportSettings thumbs;
    thumbs.doNotRenameFile = true;
    thumbs.outputDir = (site / "thumbnails").string() + "/";
    thumbs.outputSizeOption = 4;
    thumbs.customSizeWidth = static_cast<float>(settings.thumbnailWidth);
    thumbs.customSizeHeight = static_cast<float>(settings.thumbnailHeight);
    thumbs.retainAspect = true;
    thumbs.effectName = effect;
    applyPhotoFileSettings(settings, thumbs);
    if (!runPass(thumbs, 2 * n, Phase::Thumbnails, m_files.thumbnails)) return false;
    if (m_cancellation.isCancelled()) return true;
    // Twice the size, for screens with more than one pixel per point; as
    // JPEG of a lower quality, which such screens hide, so that a phone
    // loads little more than with the small ones.
    TwImageExportSettings large = thumbs;
    large.outputDir = (site / "thumbnails" / "large").string() + "/";
    // For example, thumbnails of 150 × 100 give large thumbnails of 300 × 200.
    large.customSizeWidth *= 2;
    large.customSizeHeight *= 2;
    large.outputFileType = kLargeThumbnailFileType;
    large.jpgCompressionFactor = kLargeThumbnailJpegFactor;
    // The last pass's result is the result of run().
    return runPass(large, 3 * n, Phase::LargeThumbnails, m_files.largeThumbnails);
}

// Full-size photos switched off: the last run's ones must not stay published.
void TwSitePhotoPasses::dropFullSizeFiles() {
    // Only files strictly inside the site's fullsize folder are removed, so a recorded path that
    // points elsewhere is left alone. Then all four keys of both full-size passes are dropped.
    for (const Phase phase : {Phase::FullSize, Phase::SmallFullSize}) {
        const PassKeys& keys = keysOf(phase);
        for (const std::string& file : m_run.savedPaths(keys.files))
            if (TwIsStrictlyInside(file, m_run.folders.site / "fullsize")) TwRemoveSiteFile(file);
        for (const char* key : {keys.files, keys.settings, keys.effect, keys.sources}) m_run.record.remove(key);
    }
}

bool TwSitePhotoPasses::runPass(TwImageExportSettings& settings, unsigned startFile, Phase phase,
                                std::vector<std::string>& files) {
    const PassKeys& keys = keysOf(phase);
    TwPlistValue& record = m_run.record;
    TwImageExporter exporter(m_images, settings);
    exporter.previousExportSettings = record.get(keys.settings);
    exporter.previousEffect = record.get(keys.effect).asString();
    exporter.previouslyExportedFiles = m_run.savedPaths(keys.files);
    exporter.previousSources = record.get(keys.sources);
    // totalFiles is 4n even when passes are skipped, so a progress bar's range stays fixed for the
    // whole run.
    exporter.totalFiles = 4 * static_cast<unsigned>(m_images.size());
    exporter.startFile = startFile;
    // Attached only for this export, so a cancel reaches the exporter under way; it is detached
    // before the next pass builds its own exporter.
    m_cancellation.attach(exporter);
    if (m_progress) {
        m_progress({phase, exporter.startFile, exporter.totalFiles});
        // The handler captures the exporter by reference. That is valid because exportImages
        // returns before the exporter leaves scope.
        exporter.progressHandler = [this, phase, &exporter](unsigned begun) {
            m_progress({phase, begun, exporter.totalFiles});
        };
    }
    exporter.exportImages();
    m_cancellation.detach();
    // On an error nothing below is reached, so the record keeps the last run's entries for this
    // pass; fail returns false.
    if (!exporter.getError().empty()) return m_run.fail(exporter.getError());
    m_run.setSavedPaths(keys.files, exporter.getRecordedPaths());
    record.set(keys.settings, TwImageExportSettingsSerializer::newDictionaryFromTwExportSettings(settings));
    record.set(keys.effect, TwPlistValue::string(settings.effectName));
    record.set(keys.sources, exporter.getRecordedSources());
    files = exporter.getSavedPaths();
    // Padded with "" or cut, so the list has exactly one entry per photo.
    files.resize(m_images.size());
    // Missing files are a gap, not a failure: the run goes on and is marked incomplete. For
    // example, 2 errors give "2 photos of the site have no file in" followed by the pass folder.
    if (exporter.errorFiles() > 0)
        m_run.gap(wxString::Format(exporter.errorFiles() == 1 ? "%d photo of the site has no file in %s"
                                                              : "%d photos of the site have no file in %s",
                                   exporter.errorFiles(), wxString::FromUTF8(settings.outputDir)));
    return true;
}
