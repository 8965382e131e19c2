/*
 * Renders a thumbnail page: newHTML lists the entries, eager for the first row and lazy after it,
 * closes the list with pager links, and puts the block in the template's thumbnails placeholder.
 */
#include "TwThumbnailPage.h"

#include "TwHtmlText.h"
#include "TwPlaceholders.h"

#include <algorithm>

namespace {

wxString numberedPage(int number) { return wxString::Format("gallery_%d.html", number); }

wxString link(const wxString& target, const char* label) {
    return wxString::Format("<a href=\"%s\">%s</a>", TwEscapeFor(TwEscape::Url, target), label);
}

}  // namespace

wxString TwThumbnailPage::pager() const {
    // Example: fileNumber 3 links back to gallery_2.html unless previousFileName names another
    // page.
    const wxString previous = previousFileName.value_or(numberedPage(fileNumber - 1));
    // A last page gets only Previous, a middle page gets Previous and the numbered Next, a page
    // that is both first and last gets an empty paragraph, and a first page gets its nextFileName.
    if (!isFirstFile && isLastFile) return "\n<p style=\"clear:both\">" + link(previous, "Previous") + "</p>";
    if (!isFirstFile)
        return "\n<p style=\"clear:both\">" + link(previous, "Previous") + " | " +
               link(numberedPage(fileNumber + 1), "Next") + "</p>";
    if (isLastFile) return "<p style=\"clear:both\"></p>";
    return "\n<p style=\"clear:both\">" + link(nextFileName.value_or(wxString()), "Next") + "</p>";
}

wxString TwThumbnailPage::newHTML() const {
    // With no rows or no entries the placeholder is still emptied; without a template the result
    // is empty.
    if (tableRows <= 0 || m_thumbnails.empty()) {
        if (!htmlTemplate) return {};
        wxString page = *htmlTemplate;
        TwReplacePlaceholder(page, TwPlaceholders::kThumbnails, wxString());
        return page;
    }
    wxString items;
    // The first row is on the first screen; later rows load as they come near.
    const std::size_t firstRow = static_cast<std::size_t>(std::max(tableColumns, 1));
    for (std::size_t i = 0; i < m_thumbnails.size(); ++i)
        items += (i < firstRow ? m_thumbnails[i].getHTMLTag() : m_thumbnails[i].getLazyHTMLTag()) + "\n";
    const wxString block = "<div class=\"thumbnails\">\n<div class=\"thumbcontainer\"><ul class=\"thumb\">\n" + items +
                           "</ul>" + pager() + "\n</div>\n</div>\n";
    if (!htmlTemplate) return "<html><body>" + block + "</body></html>";
    wxString page = *htmlTemplate;
    TwReplacePlaceholder(page, TwPlaceholders::kThumbnails, block);
    return page;
}
