// One generated page that carries thumbnails (page 1 or a gallery page):
// its template, its entries and the pager that links it to its neighbours.
#pragma once

#include "TwThumbnailEntry.h"

#include <wx/string.h>

#include <optional>
#include <vector>

class TwThumbnailPage {
public:
    void addThumbnail(TwThumbnailEntry entry) { m_thumbnails.push_back(std::move(entry)); }

    // The template with "%THUMBNAILS%" replaced by the entries and the
    // pager; without a template, a bare page around them.
    wxString newHTML() const;

    wxString fileName;
    int fileNumber = 0;          // 1-based number of a gallery page
    bool isLastFile = false;
    bool isFirstFile = false;
    int tableRows = 2;           // 0 or less shows no thumbnails
    int tableColumns = 2;        // entries after the first row load lazily
    std::optional<wxString> htmlTemplate;
    std::optional<wxString> previousFileName;  // when not the numbered one
    std::optional<wxString> nextFileName;      // the "Next" link of a first page

private:
    wxString pager() const;

    std::vector<TwThumbnailEntry> m_thumbnails;
};
