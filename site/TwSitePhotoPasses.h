// The photo passes of a run: the full-size photos and their second, smaller
// width (when the site publishes full-size photos; otherwise the last run's
// ones are removed), the thumbnails and the thumbnails of twice the size.
// Each pass exports only what changed since the run recorded in the site's
// saveInfo and records what it wrote there.
#pragma once

#include "TwSiteGenerator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TwImage;
class TwSiteCancellation;
class TwSiteRun;
struct TwImageExportSettings;

// One path per photo and pass, "" where the photo has no file.
struct TwSitePhotoFiles {
    std::vector<std::string> fullSize, smallFullSize, thumbnails, largeThumbnails;
};

class TwSitePhotoPasses {
public:
    using ProgressHandler = std::function<void(const TwSiteGenerator::Progress&)>;

    // images: null where a photo could not be opened.
    TwSitePhotoPasses(TwSiteRun& run, const std::vector<std::unique_ptr<TwImage>>& images,
                      TwSiteCancellation& cancellation, const ProgressHandler& progress);

    // Stops after the pass under way when cancelled; false when a pass failed.
    bool run();
    const TwSitePhotoFiles& files() const { return m_files; }

private:
    using Phase = TwSiteGenerator::Phase;

    bool runPass(TwImageExportSettings& settings, unsigned startFile, Phase phase, std::vector<std::string>& files);
    void dropFullSizeFiles();

    TwSiteRun& m_run;
    std::vector<TwImage*> m_images;
    TwSiteCancellation& m_cancellation;
    const ProgressHandler& m_progress;
    TwSitePhotoFiles m_files;
};
