#include "TwSourcePhotosToSite.h"

#include "TwCaptionRules.h"
#include "TwPhotoLimit.h"

TwSourceImportPlan TwPlanSourceImport(const std::vector<TwPhotoLibraryRef>& photos,
                                      const std::shared_ptr<TwSite>& site, std::size_t pending) {
    TwSourceImportPlan plan;
    if (!site || photos.empty()) return plan;
    const TwPhotoLimitResult limit = TwApplyPhotoLimit(site->numImages() + pending, photos.size(), TwSite::kMaxImages);
    plan.overLimit = limit.alert;
    for (std::size_t i = 0; i < limit.keep; ++i) {
        TwThumbAndFullPaths request(std::filesystem::path(photos[i].fullSizePath),
                                    std::filesystem::path(photos[i].thumbnailPath));
        request.targetObject = site;
        request.caption = wxString::FromUTF8(photos[i].title);
        plan.requests.push_back(std::move(request));
    }
    return plan;
}

void TwPlaceImportedPhoto(const TwThumbAndFullPaths& request) {
    if (!request.targetObject || request.savedImageName.empty()) return;
    TwSite& site = *request.targetObject;
    site.addImage(request.savedImageName);
    if (request.caption.empty() || site.getCaptionForImageName(request.savedImageName)) return;
    site.setCaptionForImageName(request.savedImageName, TwApplyCaptionRules({request.caption, 0, 0, 0}).text);
}

wxString TwSiteNameForAlbum(const TwPhotoLibraryTreeNode& album) {
    return album.name.empty() ? wxString(kTwDefaultSiteName) : album.name;
}

TwAlbumSite TwMakeSiteFromAlbum(const TwPhotoLibraryTreeNode& album, const wxString& typedName,
                                TwSiteCollection& sites) {
    TwAlbumSite made;
    made.check = TwCheckSiteName(typedName, sites);
    if (!made.check) return made;
    made.site = std::make_shared<TwSite>(made.check.name);
    sites.addObject(made.site);
    sites.saveXMLFile(&made.saveError);
    made.plan = TwPlanSourceImport(album.dataPointer.first(TwSite::kMaxImages + 1), made.site);
    return made;
}
