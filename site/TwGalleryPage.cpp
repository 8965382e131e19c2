/*
 * Builds the HTML of one gallery page: each thumbnail's list-item markup goes into a thumbnail
 * list followed by a pager. The block then replaces the %THUMBNAILS% placeholder of the page
 * template or, without a template, is wrapped in a bare html document. The pager's links follow
 * from the page's number and its first/last flags. A stored previous file name takes the place of
 * the numbered one.
 */
#include "TwGalleryPage.h"

#include "TwHtmlText.h"
#include "TwPlaceholders.h"

namespace {

wxString numberedPage(int number) { return wxString::Format("gallery_%d.html", number); }

wxString link(const wxString& target, const char* label) {
    return wxString::Format("<a href=\"%s\">%s</a>", TwEscapeFor(TwEscape::Url, target), label);
}

}  // namespace

// There are four cases. A last page that is not first gets Previous only. A middle page gets
// Previous and a numbered Next. A page that is both first and last gets an empty clearing
// paragraph. A first page gets Next to nextFileName, with an empty href when unset. For fileNumber
// 3 with no previousFileName the links are gallery_2.html and gallery_4.html.
wxString TwGalleryPage::pager() const {
    const wxString previous = previousFileName.value_or(numberedPage(fileNumber - 1));
    if (!isFirstFile && isLastFile) return "\n<p style=\"clear:both\">" + link(previous, "Previous") + "</p>";
    if (!isFirstFile)
        return "\n<p style=\"clear:both\">" + link(previous, "Previous") + " | " +
               link(numberedPage(fileNumber + 1), "Next") + "</p>";
    if (isLastFile) return "<p style=\"clear:both\"></p>";
    return "\n<p style=\"clear:both\">" + link(nextFileName.value_or(wxString()), "Next") + "</p>";
}

wxString TwGalleryPage::newHTML() const {
    // With no rows or no thumbnails the placeholder is cleared rather than left in the page;
    // without a template the result is an empty string.
    if (tableRows <= 0 || m_thumbnails.empty()) {
        if (!htmlTemplate) return {};
        wxString page = *htmlTemplate;
        TwReplacePlaceholder(page, TwPlaceholders::kThumbnails, wxString());
        return page;
    }
    wxString items;
    for (const TwGalleryThumbnail& entry : m_thumbnails) items += entry.getHTMLTag() + "\n";
    const wxString block = "<div class=\"thumbnails\">\n<div class=\"thumbcontainer\"><ul class=\"thumb\">\n" + items +
                           "</ul>" + pager() + "\n</div>\n</div>\n";
    if (!htmlTemplate) return "<html><body>" + block + "</body></html>";
    wxString page = *htmlTemplate;
    TwReplacePlaceholder(page, TwPlaceholders::kThumbnails, block);
    return page;
}
