#include "TwSitePhotoAdder.h"

#include "TwDataFolder.h"
#include "TwImageLibrary.h"
#include "TwPhotoLimit.h"
#include "TwUtilities.h"

#include <algorithm>

namespace fs = std::filesystem;

// Every type the library takes, in both cases (the dialog's patterns are
// case-sensitive).
std::vector<wxString> TwSitePhotoAdder::imageFileExtensions() {
    std::vector<wxString> out;
    for (const char* type : TwUtilities::allowedFileTypes()) {
        out.push_back(wxString::FromUTF8(type).Lower());
        out.push_back(wxString::FromUTF8(type).Upper());
    }
    return out;
}

void TwSitePhotoAdder::alertLimit() { m_alerts.alert(kTwPhotoLimitTitle, kTwPhotoLimitMessage); }

void TwSitePhotoAdder::addFiles(const std::vector<fs::path>& files, const TwSiteCollection::Object& target) {
    std::vector<fs::path> photos;
    for (const fs::path& file : files) {
        if (TwUtilities::isAllowedFileType(TwPathToString(file))) photos.push_back(file);
    }
    if (photos.empty() || !target) return;
    const std::size_t present = target->numImages() + m_imports.pendingFor(target.get());
    const TwPhotoLimitResult limit = TwApplyPhotoLimit(present, photos.size());
    if (limit.alert) alertLimit();
    std::vector<TwThumbAndFullPaths> requests;
    for (std::size_t i = 0; i < limit.keep; ++i) {
        requests.emplace_back(photos[i], fs::path());
        requests.back().targetObject = target;
    }
    m_imports.add(std::move(requests), target);
}

void TwSitePhotoAdder::addSourcePhotos(const std::vector<TwPhotoLibraryRef>& photos,
                                       const TwSiteCollection::Object& target) {
    if (photos.empty() || !target) return;
    addPlannedImport(TwPlanSourceImport(photos, target, m_imports.pendingFor(target.get())), target);
}

void TwSitePhotoAdder::addPlannedImport(TwSourceImportPlan plan, const TwSiteCollection::Object& target) {
    if (plan.overLimit) alertLimit();
    m_imports.add(std::move(plan.requests), target);
}

void TwSitePhotoAdder::addLibraryNames(const std::vector<wxString>& names, const TwSiteCollection::Object& target) {
    std::vector<wxString> fresh;
    for (const wxString& name : names) {
        const auto& has = target->images();
        if (std::find(has.begin(), has.end(), name) == has.end() &&
            std::find(fresh.begin(), fresh.end(), name) == fresh.end() &&
            !m_library.getArrayOfImagesByFileName({name}).empty())
            fresh.push_back(name);
    }
    if (fresh.empty()) return;
    const TwPhotoLimitResult limit =
        TwApplyPhotoLimit(target->numImages() + m_imports.pendingFor(target.get()), fresh.size());
    if (limit.alert) alertLimit();
    if (limit.keep == 0) return;
    fresh.resize(limit.keep);
    for (const wxString& name : fresh) target->addImage(name);
    m_saver.save();
    if (target == m_shown.site()) m_shown.reload();
    m_notify.state();
}
