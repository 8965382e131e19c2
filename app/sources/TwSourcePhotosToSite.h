// Photos of a photo source into a site: import requests for the image
// library (with the source's thumbnails and titles), the limit of 20
// photos per site, placing each stored photo on its site, and making a
// site from an album.
#pragma once

#include "TwPhotoLibraryTreeNode.h"
#include "TwSiteCollection.h"
#include "TwSiteNames.h"
#include "TwThumbAndFullPaths.h"

#include <memory>
#include <string>
#include <vector>

struct TwSourceImportPlan {
    std::vector<TwThumbAndFullPaths> requests;  // at most the site's free places
    bool overLimit = false;  // more photos than places: the photo-limit alert (TwPhotoLimit.h)
};

inline constexpr const char* kTwDefaultSiteName = "My Site";

// Requests for all the photos, in order, meant for site; the site takes
// them as they are stored, up to its free places.
std::vector<TwThumbAndFullPaths> TwSourceImportRequests(const std::vector<TwPhotoLibraryRef>& photos,
                                                        const std::shared_ptr<TwSite>& site);

// Requests for the photos, in order, meant for site; pending counts the
// photos of imports for the site that are still under way.
TwSourceImportPlan TwPlanSourceImport(const std::vector<TwPhotoLibraryRef>& photos,
                                      const std::shared_ptr<TwSite>& site, std::size_t pending = 0);

// For each photo the library stored: adds its name to the request's site
// and, when the site has no caption for it yet, makes the source's title
// the caption, else the file's own title or description (unless the
// request or the site's captionsFromPhotos setting says no); upper case, at
// most 125 characters, as the caption field keeps them.
void TwPlaceImportedPhoto(const TwThumbAndFullPaths& request);

// The name the site-name sheet starts with for an album.
wxString TwSiteNameForAlbum(const TwPhotoLibraryTreeNode& album);

struct TwAlbumSite {
    TwSiteNameCheck check;                // refused names keep the sheet open
    std::shared_ptr<TwSite> site;      // the new site, added to the collection
    TwSourceImportPlan plan;              // its first 20 photos, to hand to the library
    std::string saveError;                // the collection could not be saved
};

// Makes a site named typedName (after the site-name rules), adds it to the
// collection and saves it; the album's first photos become requests for it.
TwAlbumSite TwMakeSiteFromAlbum(const TwPhotoLibraryTreeNode& album, const wxString& typedName,
                                TwSiteCollection& sites);
