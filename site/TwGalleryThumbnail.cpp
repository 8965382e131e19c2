/*
 * Builds one gallery entry from exported file paths. Only the last '/'-separated component of each
 * path is kept, placed under thumbnails/ or fullsize/. The size is padded by 8 on each axis, and
 * the list-item markup is prepared once so getHTMLTag only returns it.
 */
#include "TwGalleryThumbnail.h"

#include "TwHtmlText.h"

namespace {

// A path without any '/' is returned whole.
wxString lastComponent(const wxString& path) { return path.AfterLast('/'); }

// Cuts at the last dot: "beach.photo.jpg" gives "beach.photo", and a name without a dot is kept
// whole.
wxString withoutExtension(const wxString& name) { return name.Contains(".") ? name.BeforeLast('.') : name; }

}  // namespace

TwGalleryThumbnail TwGalleryThumbnail::initWithPathAndSize(const wxString& thumbnail,
                                                           const std::optional<wxString>& full, int width,
                                                           int height, bool popUp, const wxString& caption) {
    TwGalleryThumbnail entry;
    const wxString thumbName = lastComponent(thumbnail);
    entry.m_thumbnailPath = "thumbnails/" + thumbName;
    if (full) entry.m_fullSizePath = "fullsize/" + lastComponent(*full);
    // A 100x75 thumbnail is recorded as 108x83.
    entry.m_thumbnailWidth = width + 8;
    entry.m_thumbnailHeight = height + 8;

    const wxString src = TwEscapeFor(TwEscape::Url, entry.m_thumbnailPath);
    // The pop-up form puts the caption in title and the file stem in alt; the bare form below uses
    // the caption as alt whenever it is not empty.
    if (popUp && entry.m_fullSizePath) {
        entry.m_html = wxString::Format("<li><a class=\"group1\" href=\"%s\" title=\"%s\"><img alt=\"%s\" src=\"%s\"/></a></li>",
                                        TwEscapeFor(TwEscape::Url, *entry.m_fullSizePath),
                                        TwHtmlEscape(caption), TwHtmlEscape(withoutExtension(thumbName)), src);
    } else {
        // Without a full-size photo there is nothing to open: the bare image.
        const wxString alt = caption.empty() ? withoutExtension(thumbName) : caption;
        entry.m_html = wxString::Format("<li><img alt=\"%s\" src=\"%s\"/></li>", TwHtmlEscape(alt), src);
    }
    return entry;
}
