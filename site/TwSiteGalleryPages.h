// The pages that carry thumbnails: page 1 (its thumbnails, or one image in
// their place) and the gallery pages, as many as the thumbnails need, each
// linked to its neighbours.
#pragma once

#include "TwThumbnailEntry.h"

#include <wx/string.h>

#include <optional>
#include <vector>

class TwImage;
class TwSiteRun;
class TwSiteTemplates;
struct TwSitePhotoFiles;

class TwSiteGalleryPages {
public:
    // One entry per photo with a thumbnail; captions and details (date and
    // camera, empty or missing: none) by photo. firstPhoto: the first photo
    // that could be opened (null for none), the picture of page 1 when it
    // shows the first photo.
    TwSiteGalleryPages(TwSiteRun& run, const TwSiteTemplates& templates, const TwSitePhotoFiles& files,
                       const std::vector<wxString>& captions, const std::vector<wxString>& details,
                       TwImage* firstPhoto);

    bool writeFirstPage();
    bool writeGalleryPages();

private:
    std::optional<wxString> pageOneImage();
    bool galleryPagesWritten() const;  // page 2 is shown and its template was read

    TwSiteRun& m_run;
    const TwSiteTemplates& m_templates;
    TwImage* m_firstPhoto;
    std::vector<TwThumbnailEntry> m_entries;
};
