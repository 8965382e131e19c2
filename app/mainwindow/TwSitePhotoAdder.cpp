/*
 * Turns files, photo-source references and library file names into additions to one site. Files
 * and source photos are handed to the import queue with a TwImportReport that already holds the
 * site name and the count offered. Library names are added here at once, trimmed to the photo
 * limit; then the sites are saved, the shown photos are reloaded when they belong to the target,
 * and the report is finished through the same queue.
 */
#include "TwSitePhotoAdder.h"

#include "TwImageLibrary.h"
#include "TwOfferedPhotoFiles.h"
#include "TwPhotoFileTypes.h"
#include "TwPhotoLimit.h"

#include <algorithm>

namespace fs = std::filesystem;

// Every type the library takes, in both cases (the dialog's patterns are
// case-sensitive).
std::vector<wxString> TwSitePhotoAdder::imageFileExtensions() {
    std::vector<wxString> out;
    for (const std::string& type : TwPhotoFileExtensions()) {
        // Each type yields two entries; for a type jpg, that is "jpg" and "JPG".
        out.push_back(wxString::FromUTF8(type).Lower());
        out.push_back(wxString::FromUTF8(type).Upper());
    }
    return out;
}

void TwSitePhotoAdder::addFiles(const std::vector<fs::path>& files, const TwSiteCollection::Object& target,
                                const fs::path& scratch) {
    if (!target || files.empty()) return;
    TwOfferedPhotoFiles offered = TwFindOfferedPhotoFiles(files);
    TwImportReport report;
    report.siteName = target->name();
    // The offered count includes the refused files, so a refused file still counts in the batch
    // total.
    report.offered = offered.photos.size() + offered.refused.size();
    report.refused = std::move(offered.refused);
    std::vector<TwThumbAndFullPaths> requests;
    for (const fs::path& photo : offered.photos) {
        requests.emplace_back(photo, fs::path());
        requests.back().targetObject = target;
    }
    m_imports.add(std::move(requests), target, std::move(report), scratch);
}

void TwSitePhotoAdder::addSourcePhotos(const std::vector<TwPhotoLibraryRef>& photos,
                                       const TwSiteCollection::Object& target) {
    if (photos.empty() || !target) return;
    TwImportReport report;
    report.siteName = target->name();
    report.offered = photos.size();
    m_imports.add(TwSourceImportRequests(photos, target), target, std::move(report));
}

void TwSitePhotoAdder::addLibraryNames(const std::vector<wxString>& names, const TwSiteCollection::Object& target) {
    std::vector<TwImageLibraryRef> fresh;
    for (const wxString& name : names) {
        const auto& has = target->images();
        const auto taken = [&name](const TwImageLibraryRef& ref) { return ref.fileName == name; };
        // A name the site already has, or one that appeared earlier in this batch, is skipped, so
        // repeated names add a photo at most once.
        if (std::find(has.begin(), has.end(), name) != has.end() || std::any_of(fresh.begin(), fresh.end(), taken))
            continue;
        const std::vector<TwImageLibraryRef> found = m_library.getArrayOfImagesByFileName({name});
        // A name the library does not find is dropped without a refusal and is not counted as
        // offered.
        if (!found.empty()) fresh.push_back(found.front());
    }
    if (fresh.empty()) return;
    const TwPhotoLimitResult limit = TwApplyPhotoLimit(target->numImages(), fresh.size(), TwSite::kMaxImages);
    TwImportReport report;
    report.siteName = target->name();
    report.offered = fresh.size();
    report.added = limit.keep;
    // limit.keep is how many of the fresh photos fit; the first keep are added in batch order, and
    // the rest are refused as OverLimit.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (i < limit.keep) target->addImage(fresh[i].fileName);
        else report.refuse(fresh[i].fullSizePath, TwRefusalReason::OverLimit);
    }
    // When none fitted, nothing is saved or reloaded, but the report is still finished, so the
    // refusals reach the queue.
    if (limit.keep > 0) {
        m_saver.save();
        if (target == m_shown.site()) m_shown.reload();
        m_notify.state();
    }
    m_imports.finishReport(std::move(report));
}
