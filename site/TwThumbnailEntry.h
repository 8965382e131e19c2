// One thumbnail entry of a generated page: its list-item markup, which
// links the thumbnail and the full-size photo by their paths in the site.
#pragma once

#include <wx/string.h>

#include <optional>
#include <vector>

// An exported photo file and its width in pixels.
struct TwSizedImage {
    wxString path;
    int width = 0;
};

// What a page offers of a photo besides its thumbnail, so that browsers
// pick the size that fits the screen, and the photo's place in the site.
struct TwThumbnailOptions {
    int number = 0;  // 1-based place among the site's photos; 0 when unknown
    int count = 0;   // the site's photos
    // Paths inside the site ("thumbnails/large/a.jpg", "fullsize/a.jpg").
    std::optional<wxString> largeThumbnail;  // the thumbnail at twice its size
    std::vector<TwSizedImage> fullSizes;     // every width of the full-size photo
    // The photo's date and camera ("14 March 2024, 09:30 · Fujifilm X-T3 ·
    // ..."): the viewer shows it under the photo, and it is the accessible
    // description of both; empty: none.
    wxString details;
};

class TwThumbnailEntry {
public:
    TwThumbnailEntry() = default;
    // thumbnail and full are exported files (only their last components are
    // used). With popUp and a full-size file the entry opens the photo
    // in the pop-up viewer; otherwise it is the bare image. The alternative
    // text is the caption, else "Photo N of M". The caption goes into
    // attributes, escaped; file names are percent-encoded.
    static TwThumbnailEntry initWithPathAndSize(const wxString& thumbnail, const std::optional<wxString>& full,
                                                int width, int height, bool popUp, const wxString& caption,
                                                const TwThumbnailOptions& options = {});

    const wxString& getHTMLTag() const { return m_html; }
    // The same entry for a place below the first screen: its image loads
    // only when the visitor scrolls near it.
    const wxString& getLazyHTMLTag() const { return m_lazyHtml; }

private:
    wxString m_html;
    wxString m_lazyHtml;
};
