// One site: its name, its photos in order with their captions, its link to
// a hosting-service post location and its settings. The site collection
// owns it. A site's output folder is always Sites/<name> in the data folder.
#pragma once

#include "TwPhotoMetadata.h"
#include "TwSiteSettings.h"

#include <wx/string.h>

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

// A library photo as the generator needs it for one run. The site refers to
// its photos by file name only; these records are made for a generation.
struct TwSitePhotoRef {
    wxString fileName;
    std::filesystem::path fullSizePath;
    std::filesystem::path thumbnailPath;
    TwPhotoMetadata metadata = {};  // what the library read from the photo's file (older records: none)
};

class TwSite {
public:
    static constexpr const char* kDefaultName = "Untitled Site";
    static constexpr std::size_t kMaxImages = 20;  // the main window's limit

    TwSite() = default;
    explicit TwSite(const wxString& name) : m_name(name) {}

    const wxString& name() const { return m_name; }
    void setName(const wxString& name) { m_name = name; }

    TwSiteSettings& settings() { return m_settings; }
    const TwSiteSettings& settings() const { return m_settings; }

    const wxString& skybinUserName() const { return m_skybinUserName; }
    void setSkybinUserName(const wxString& name) { m_skybinUserName = name; }
    const wxString& skybinURLSlug() const { return m_skybinURLSlug; }
    void setSkybinURLSlug(const wxString& url) { m_skybinURLSlug = url; }
    int slug() const { return m_slug; }
    void setSlug(int slug) { m_slug = slug; }
    // The server the site is published to ("sftp://user@host/folder/", in
    // its canonical form); empty: the hosting-service binding above.
    const wxString& publishTo() const { return m_publishTo; }
    void setPublishTo(const wxString& url) { m_publishTo = url; }

    // Photos, by library file name, in display and generation order; no name
    // occurs twice.
    const std::vector<wxString>& images() const { return m_images; }
    void addImage(const wxString& name);
    void removeImage(const wxString& name);
    void setAllImages(const std::vector<wxString>& names);
    std::size_t numImages() const { return m_images.size(); }

    std::optional<wxString> getCaptionForImageName(const wxString& name) const;
    // The caption when one is stored (also an empty one), else the name.
    wxString getCaptionOrFileNameForImageName(const wxString& name) const;
    // None removes the caption.
    void setCaptionForImageName(const wxString& name, const std::optional<wxString>& caption);
    // None leaves the captions unchanged.
    void setImageCaptions(const std::optional<std::map<wxString, wxString>>& captions);
    const std::map<wxString, wxString>& imageCaptions() const { return m_imageCaptions; }

    // The photo records of the current generation run; never stored.
    std::vector<TwSitePhotoRef> TwimagesArray;

    // Sites/<name>; empty when the name cannot name a folder.
    std::filesystem::path siteFolder() const;

    // Moves the folder named by outputDir (when it lies inside Sites/ and
    // exists) to Sites/<current name>. False, with nothing changed, when the
    // destination exists or the move fails.
    bool moveSite();
    // Renames the site and moves its folder to match. When the folder cannot
    // be moved the site keeps its old name and folder (false).
    bool renameSite(const wxString& newName);
    // Removes the site's folder (never anything outside Sites/).
    bool deleteSiteFolder();

private:
    bool moveFolderFrom(const std::filesystem::path& from);

    wxString m_name = kDefaultName;
    TwSiteSettings m_settings;
    wxString m_skybinUserName;
    wxString m_skybinURLSlug;
    wxString m_publishTo;
    std::vector<wxString> m_images;
    std::map<wxString, wxString> m_imageCaptions;
    int m_slug = 0;
};
