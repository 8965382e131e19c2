// One thumbnail entry of a generated page: the paths of its thumbnail and
// full-size photo inside the site, and its list-item markup.
#pragma once

#include <wx/string.h>

#include <optional>

class TwGalleryThumbnail {
public:
    TwGalleryThumbnail() = default;
    // thumbnail and full are exported files (only their last components are
    // used). With popUp and a full-size file the entry opens the photo in
    // the pop-up viewer; otherwise it is the bare image. The caption goes
    // into attributes, escaped; file names are percent-encoded.
    static TwGalleryThumbnail initWithPathAndSize(const wxString& thumbnail, const std::optional<wxString>& full,
                                                  int width, int height, bool popUp, const wxString& caption);

    const wxString& thumbnailPath() const { return m_thumbnailPath; }   // "thumbnails/<name>"
    const std::optional<wxString>& fullSizePath() const { return m_fullSizePath; }  // "fullsize/<name>"
    const wxString& getHTMLTag() const { return m_html; }
    int thumbnailWidth() const { return m_thumbnailWidth; }   // width + 8
    int thumbnailHeight() const { return m_thumbnailHeight; } // height + 8

private:
    wxString m_thumbnailPath;
    std::optional<wxString> m_fullSizePath;
    wxString m_html;
    int m_thumbnailWidth = 100;
    int m_thumbnailHeight = 100;
};
