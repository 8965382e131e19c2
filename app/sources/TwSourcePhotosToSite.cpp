#include "TwSourcePhotosToSite.h"

namespace {

constexpr std::size_t kMaxCaptionLength = 125;

}  // namespace

TwSourceImportPlan TwPlanSourceImport(const std::vector<TwPhotoLibraryRef>& photos,
                                      const std::shared_ptr<TwGallery>& site) {
    TwSourceImportPlan plan;
    if (!site || photos.empty()) return plan;
    const std::size_t present = site->numImages();
    const std::size_t free = present < TwGallery::kMaxImages ? TwGallery::kMaxImages - present : 0;
    plan.overLimit = photos.size() > free;
    for (std::size_t i = 0; i < photos.size() && i < free; ++i) {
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
    TwGallery& site = *request.targetObject;
    site.addImage(request.savedImageName);
    if (request.caption.empty() || site.getCaptionForImageName(request.savedImageName)) return;
    site.setCaptionForImageName(request.savedImageName, request.caption.Upper().Left(kMaxCaptionLength));
}

wxString TwSiteNameForAlbum(const TwPhotoLibraryTreeNode& album) {
    return album.name.empty() ? wxString(kTwDefaultSiteName) : album.name;
}

TwAlbumSite TwMakeSiteFromAlbum(const TwPhotoLibraryTreeNode& album, const wxString& typedName,
                                TwGalleryArray& sites) {
    TwAlbumSite made;
    made.check = TwCheckSiteName(typedName, sites);
    if (!made.check) return made;
    made.site = std::make_shared<TwGallery>(made.check.name);
    sites.addObject(made.site);
    sites.saveXMLFile(&made.saveError);
    made.plan = TwPlanSourceImport(album.dataPointer.first(TwGallery::kMaxImages + 1), made.site);
    return made;
}
