#include "TwThumbnailEntry.h"

#include "TwHtmlText.h"
#include "TwPercentEncoding.h"
#include "TwText.h"

#include <algorithm>

namespace {

wxString withoutExtension(const wxString& name) { return name.Contains(".") ? name.BeforeLast('.') : name; }

wxString href(const wxString& path) { return TwEscapeFor(TwEscape::Url, path); }

wxString jsonString(const wxString& text) {
    wxString out = "\"";
    for (const wxUniChar c : text) {
        if (c == '"' || c == '\\') out << '\\' << c;
        else if (c.GetValue() < 0x20) out << wxString::Format("\\u%04x", static_cast<unsigned>(c.GetValue()));
        else out << c;
    }
    return out + "\"";
}

// "a.jpg 640w, b.jpg 1024w" from the narrowest to the widest; each width once.
wxString srcset(std::vector<TwSizedImage> images) {
    std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) { return a.width < b.width; });
    wxString list;
    int last = 0;
    for (const TwSizedImage& image : images) {
        if (image.width <= last) continue;
        last = image.width;
        list << (list.empty() ? "" : ", ") << TwPercentEncodePath(image.path) << ' ' << image.width << 'w';
    }
    return list;
}

// The viewer builds its photo from these (alternative text, and the widths
// to choose from for a photo shown at about three quarters of the window).
wxString viewerImageAttributes(const wxString& alt, const std::vector<TwSizedImage>& fullSizes) {
    wxString json = "{\"alt\":" + jsonString(alt);
    const wxString widths = srcset(fullSizes);
    if (widths.Contains(",")) json << ",\"srcset\":" << jsonString(widths) << ",\"sizes\":\"75vw\"";
    return " data-cbox-img-attrs=\"" + TwHtmlEscape(json + "}") + "\"";
}

}  // namespace

TwThumbnailEntry TwThumbnailEntry::initWithPathAndSize(const wxString& thumbnail,
                                                       const std::optional<wxString>& full, int width,
                                                       int height, bool popUp, const wxString& caption,
                                                       const TwThumbnailOptions& options) {
    TwThumbnailEntry entry;
    const wxString thumbName = TwLastPathComponent(thumbnail);
    const wxString thumbnailPath = "thumbnails/" + thumbName;
    const std::optional<wxString> fullSizePath =
        full ? std::optional<wxString>("fullsize/" + TwLastPathComponent(*full)) : std::nullopt;

    wxString alt = caption;
    if (alt.empty())
        alt = options.number > 0 ? wxString::Format("Photo %d of %d", options.number, options.count)
                                 : withoutExtension(thumbName);
    wxString image = "<img alt=\"" + TwHtmlEscape(alt) + "\" src=\"" + href(thumbnailPath) + "\"";
    // Ids are unique on a page: each photo appears once on it.
    const wxString detailsId = wxString::Format("photo-details-%d", options.number);
    wxString detailsText;
    if (!options.details.empty()) {
        image << " aria-describedby=\"" << detailsId << "\"";
        detailsText = "<span id=\"" + detailsId + "\" hidden>" + TwHtmlEscape(options.details) + "</span>";
    }
    if (options.largeThumbnail && width > 0) {
        // Thumbnails fill about a third of a phone's width (the shipped
        // themes switch to their phone layout at 720 pixels).
        image << " srcset=\""
              << TwHtmlEscape(srcset({{thumbnailPath, width},
                                      {*options.largeThumbnail, 2 * width}}))
              << "\" sizes=\"(max-width: 720px) 33vw, " << width << "px\"";
    }
    if (width > 0 && height > 0) image << " width=\"" << width << "\" height=\"" << height << "\"";
    const wxString lazyImage = image + " loading=\"lazy\"/>" + detailsText;
    image << "/>" << detailsText;

    wxString open, close = "</li>";
    if (popUp && fullSizePath) {
        open = "<li><a class=\"group1\" href=\"" + href(*fullSizePath) + "\" title=\"" + TwHtmlEscape(caption) +
               "\"" + (options.details.empty() ? wxString() : " data-details=\"" + TwHtmlEscape(options.details) + "\"") +
               viewerImageAttributes(alt, options.fullSizes) + ">";
        close = "</a></li>";
    } else {
        // Without a full-size photo there is nothing to open: the bare image.
        open = "<li>";
    }
    entry.m_html = open + image + close;
    entry.m_lazyHtml = open + lazyImage + close;
    return entry;
}
