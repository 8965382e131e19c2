// One run of the site generator, shared by its passes (theme files, pages,
// style sheets, photos): the site's settings, the folders read and written,
// the record of saved files that becomes the site's saveInfo, and what the
// run found missing or failed at.
#pragma once

#include "TwPageTemplates.h"
#include "TwPlist.h"
#include "TwSiteSettings.h"

#include <wx/string.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TwTheme;

struct TwSiteRunFolders {
    std::filesystem::path site;  // Sites/<name>, or the preview folder
    std::filesystem::path themeHtml, themeStyles, themeImages;
    std::filesystem::path styles, images, colorbox;
    std::filesystem::path viewerStyle;  // the pop-up viewer style's files
};

class TwSiteRun {
public:
    // The record starts as the site's saveInfo; warnings holds the problems
    // known before the run (photos that cannot be opened).
    TwSiteRun(TwSiteSettings& settings, std::vector<std::string> warnings);

    // Makes the site folder (outputFolder, when given, must lie inside the
    // data folder's temp folder), finds the site's theme and takes the
    // theme's colours where the site has none, and the site's pop-up viewer
    // style (else the default). False when the run cannot go on.
    bool open(const wxString& siteName, const std::filesystem::path& outputFolder);

    // Pages of the last run that this run may not write again (a page
    // switched off, a gallery page fewer) must not stay behind.
    void deletePreviousPages();
    // Writes a page into the site folder and records it.
    bool writePage(const wxString& fileName, const wxString& html);

    // A gap in the site, recorded as a warning: something is missing, or,
    // when missing is false, was replaced.
    void gap(const wxString& what, bool missing = true);
    // Records why the run failed; returns false.
    bool fail(const std::string& reason);

    // The paths the record lists under key; a list of paths to store there.
    std::vector<std::string> savedPaths(const char* key) const;
    void setSavedPaths(const char* key, const std::vector<std::string>& paths);
    // The record with the pages this run wrote (once the site folder was made).
    TwPlistValue finishRecord();

    TwSiteSettings& settings;
    const TwPageNames pages;
    std::shared_ptr<const TwTheme> theme;  // once open
    // The theme file at `path`, when it is one of the theme's own (see
    // TwTheme::isOwnFile); otherwise nothing is read.
    std::optional<wxString> readThemeText(const std::filesystem::path& path) const;
    bool isThemeFile(const std::filesystem::path& path) const;
    TwSiteRunFolders folders;              // once open
    TwPlistValue record;
    std::vector<std::string> warnings;
    bool incomplete;  // something of the site is missing
    std::string failure;

private:
    std::vector<std::string> m_writtenPages;
    bool m_open = false;
};

// A regular file (or a link, which is removed, never followed); never a folder.
void TwRemoveSiteFile(const std::filesystem::path& path);
// The text of a UTF-8 file; none when it cannot be read or is not UTF-8.
std::optional<wxString> TwReadUtf8File(const std::filesystem::path& path);
