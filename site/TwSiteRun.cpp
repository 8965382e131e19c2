/*
 * Holds the state one generation run shares among its steps: the site settings it edits, the
 * resolved folders and theme, the saved-files record copied from saveInfo, and the warnings and
 * failure reason. open() must succeed before any step uses the folders or the theme. Steps then
 * write pages and files, report gaps through gap() and stop through fail(). finishRecord() ends
 * the run by storing the pages written. It also removes single site files and reads UTF-8 text
 * files.
 */
#include "TwSiteRun.h"

#include "TwAtomicFile.h"
#include "TwDataFolder.h"
#include "TwResources.h"
#include "TwSafePaths.h"
#include "TwSiteFolder.h"
#include "TwSiteLog.h"
#include "TwThemeDictionary.h"
#include "TwUtilities.h"

#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr const char* kSavedHTMLFiles = "savedHTMLFiles";
}  // namespace

// A saveInfo that is not a dictionary is replaced by an empty one. Problems known beforehand make
// the run incomplete from the start.
TwSiteRun::TwSiteRun(TwSiteSettings& siteSettings, std::vector<std::string> knownProblems)
    : settings(siteSettings),
      pages(TwEffectivePageNames(siteSettings)),
      record(siteSettings.saveInfo.isDictionary() ? siteSettings.saveInfo : TwPlistValue::dictionary()),
      warnings(std::move(knownProblems)),
      incomplete(!warnings.empty()) {}

bool TwSiteRun::open(const wxString& siteName, const fs::path& outputFolder) {
    // An empty outputFolder means the site's own folder. A given folder must lie strictly inside
    // the temp folder, or the run fails.
    const fs::path folder = outputFolder.empty() ? TwSiteFolderForName(siteName) : outputFolder;
    if (folder.empty()) return fail("The site name \"" + std::string(siteName.utf8_str()) + "\" cannot name a folder.");
    if (!outputFolder.empty() && !TwIsStrictlyInside(folder, TwDataFolder::getApplicationTempDirectoryAsURL()))
        return fail("The folder \"" + folder.string() + "\" is not inside the temporary folder.");
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Success is judged by whether the folder exists afterwards, so a folder that already exists
    // passes.
    if (!fs::is_directory(folder, ec))
        return fail("Cannot create the site folder \"" + folder.string() + "\"" +
                    (ec ? ": " + ec.message() : std::string()) + ".");
    settings.outputDir = TwPathToString(folder) + "/";

    theme = TwThemeDictionary::getDictionaryByTitle(settings.themeName);
    if (!theme)
        return fail("The theme \"" + std::string(settings.themeName.utf8_str()) + "\" of the site is not installed.");
    // Only colours the site leaves unset are taken from the theme, and they are written into the
    // site's settings.
    if (!settings.bodyBackgroundColor)
        if (auto hex = theme->value(TwTheme::kDefaultBackgroundColor))
            settings.bodyBackgroundColor = TwUtilities::getColorFromHexString(*hex);
    if (!settings.bodyFontColor)
        if (auto hex = theme->value(TwTheme::kDefaultFontColor))
            settings.bodyFontColor = TwUtilities::getColorFromHexString(*hex);

    folders.site = folder;
    folders.themeHtml = theme->htmlFolder();
    folders.themeStyles = folders.themeHtml / "stylesheets";
    folders.themeImages = folders.themeHtml / "images";
    folders.styles = folder / "stylesheets";
    folders.images = folder / "images";
    folders.colorbox = folder / "colorbox";
    const fs::path styles = TwResources::path("themes") / "colorbox";
    const std::string chosen(settings.colorBoxTheme.utf8_str());
    // The default viewer style is used unless the chosen name is a single path component naming an
    // installed folder. An unknown name other than the default counts as replaced, not missing, so
    // incomplete stays unchanged.
    folders.viewerStyle = styles / TwSiteSettings::kDefaultColorBoxTheme;
    if (!chosen.empty() && TwIsSinglePathComponent(chosen) && fs::is_directory(styles / chosen, ec))
        folders.viewerStyle = styles / chosen;
    else if (!chosen.empty() && chosen != TwSiteSettings::kDefaultColorBoxTheme)
        gap("The pop-up viewer style \"" + settings.colorBoxTheme + "\" is not installed; using the default", false);
    // m_open lets finishRecord store the HTML list only for a run that made its folder.
    m_open = true;
    TwKeepSaveInfoInside(record, folder);
    return true;
}

void TwSiteRun::deletePreviousPages() {
    // Every page of the last run is removed and the list emptied; writePage collects this run's
    // pages and finishRecord stores them.
    for (const std::string& page : savedPaths(kSavedHTMLFiles)) TwRemoveSiteFile(page);
    record.set(kSavedHTMLFiles, TwPlistValue::array());
}

bool TwSiteRun::writePage(const wxString& fileName, const wxString& html) {
    const fs::path path = folders.site / std::string(fileName.utf8_str());
    // The file is truncated and filled with raw UTF-8 bytes. The stream state checked after close
    // catches a failed open, write or close alike.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes(html.utf8_str());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return fail("Cannot write the page \"" + path.string() + "\".");
    m_writtenPages.push_back(path.string());
    return true;
}

void TwSiteRun::gap(const wxString& what, bool missing) {
    TwLogSiteGap(what);
    warnings.push_back(std::string(what.utf8_str()));
    if (missing) incomplete = true;
}

// Always returns false, so a step can return fail(...) directly; a later failure overwrites the
// reason.
bool TwSiteRun::fail(const std::string& reason) {
    failure = reason;
    TwLogSiteFailure(wxString::FromUTF8("Site generation failed: " + reason));
    return false;
}

// Values that are not arrays, and items that are not strings, are skipped, so a damaged record
// gives fewer paths rather than an error.
std::vector<std::string> TwSiteRun::savedPaths(const char* key) const {
    std::vector<std::string> paths;
    const TwPlistValue& list = record.get(key);
    if (!list.isArray()) return paths;
    for (const TwPlistValue& item : list.items())
        if (item.isString()) paths.push_back(item.asString());
    return paths;
}

void TwSiteRun::setSavedPaths(const char* key, const std::vector<std::string>& paths) {
    TwPlistValue list = TwPlistValue::array();
    for (const std::string& path : paths) list.append(TwPlistValue::string(path));
    record.set(key, std::move(list));
}

TwPlistValue TwSiteRun::finishRecord() {
    // The HTML list is replaced only when the folder was opened; the record is returned as a copy.
    if (m_open) setSavedPaths(kSavedHTMLFiles, m_writtenPages);
    return record;
}

bool TwSiteRun::isThemeFile(const fs::path& path) const { return theme && theme->isOwnFile(path); }

std::optional<wxString> TwSiteRun::readThemeText(const fs::path& path) const {
    if (!isThemeFile(path)) return std::nullopt;
    return TwReadUtf8File(path);
}

void TwRemoveSiteFile(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link is removed itself. A folder, or a path whose
    // status cannot be read, is left in place.
    const auto status = fs::symlink_status(path, ec);
    if (!ec && !fs::is_directory(status)) fs::remove(path, ec);
}

std::optional<wxString> TwReadUtf8File(const fs::path& path) {
    std::string bytes;
    if (!TwReadFile(path, bytes)) return std::nullopt;
    const wxString text = wxString::FromUTF8(bytes);
    // wxString::FromUTF8 gives an empty string for invalid UTF-8, so empty text from non-empty
    // bytes means the file is not UTF-8. An empty file gives empty text.
    if (text.empty() && !bytes.empty()) return std::nullopt;  // not UTF-8
    return text;
}
