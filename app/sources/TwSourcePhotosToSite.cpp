/*
 * Turns source photos into import requests tied to a site, capped by the photo limit, and places
 * each stored photo on its site with a caption. TwMakeSiteFromAlbum checks the name, adds and
 * saves the site, then plans the album's import through TwPlanSourceImport.
 */
#include "TwSourcePhotosToSite.h"

#include "TwCaptionRules.h"
#include "TwPhotoLimit.h"

std::vector<TwThumbAndFullPaths> TwSourceImportRequests(const std::vector<TwPhotoLibraryRef>& photos,
                                                        const std::shared_ptr<TwSite>& site) {
    std::vector<TwThumbAndFullPaths> requests;
    for (const TwPhotoLibraryRef& photo : photos) {
        TwThumbAndFullPaths request(std::filesystem::path(photo.fullSizePath),
                                    std::filesystem::path(photo.thumbnailPath));
        request.targetObject = site;
        request.caption = wxString::FromUTF8(photo.title);
        request.reuseStoredCopy = true;  // an album offered again brings no second copy
        requests.push_back(std::move(request));
    }
    return requests;
}

TwSourceImportPlan TwPlanSourceImport(const std::vector<TwPhotoLibraryRef>& photos,
                                      const std::shared_ptr<TwSite>& site, std::size_t pending) {
    TwSourceImportPlan plan;
    if (!site || photos.empty()) return plan;
    // Photos still pending count as taken, so overlapping imports cannot overfill the site; keep
    // is how many of the offered photos are taken from the front.
    const TwPhotoLimitResult limit = TwApplyPhotoLimit(site->numImages() + pending, photos.size(), TwSite::kMaxImages);
    plan.overLimit = limit.alert;
    // Only the first keep photos, in their order, become requests.
    plan.requests = TwSourceImportRequests({photos.begin(), photos.begin() + static_cast<long>(limit.keep)}, site);
    return plan;
}

void TwPlaceImportedPhoto(const TwThumbAndFullPaths& request) {
    // Without a site or a stored name there is nothing to place.
    if (!request.targetObject || request.savedImageName.empty()) return;
    TwSite& site = *request.targetObject;
    site.addImage(request.savedImageName);
    if (site.getCaptionForImageName(request.savedImageName)) return;  // one the user typed stays
    // The file's own caption is used only when the source gave no title, the request allows it and
    // the site's setting is on.
    const bool fromFile = request.caption.empty() && request.captionFromFile && site.settings().captionsFromPhotos;
    const wxString& caption = fromFile ? request.fileCaption : request.caption;
    if (caption.empty()) return;
    site.setCaptionForImageName(request.savedImageName, TwApplyCaptionRules({caption, 0, 0, 0}).text);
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
    // A failed save is only recorded; the site stays in the collection and the import is still
    // planned.
    sites.saveXMLFile(&made.saveError);
    // One photo more than the maximum is passed, so the plan can tell that more photos were
    // offered than fit and set overLimit.
    made.plan = TwPlanSourceImport(album.dataPointer.first(TwSite::kMaxImages + 1), made.site);
    return made;
}
