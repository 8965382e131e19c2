/*
 * Maps site names to folders under Sites/ and keeps saveInfo's file lists and folder moves
 * confined there. Both list rewrites use changeFileLists, which rebuilds each list from a per-path
 * callback and drops entries mapped to an empty path. TwMoveSiteFolder checks that both ends lie
 * inside Sites/ before it touches the disk.
 */
#include "TwSiteFolder.h"

#include "TwDataFolder.h"
#include "TwSafePaths.h"
#include "TwUtilities.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// Whole components are compared, so a name such as "a..b" is not a parent step.
bool hasParentStep(const fs::path& path) {
    for (const fs::path& part : path) {
        if (part == "..") return true;
    }
    return false;
}

// The path of entry inside folder, or empty when it does not lie inside.
fs::path insidePath(const std::string& entry, const fs::path& folder) {
    const fs::path path = fs::path(entry).lexically_normal();
    if (path.empty()) return {};
    if (path.is_relative()) {
        // After normalisation a remaining ".." can only come first, and joining it to folder would
        // lead out of folder.
        if (hasParentStep(path)) return {};
        return folder / path;
    }
    return TwIsStrictlyInside(path, folder) ? path : fs::path();
}

template <class Change>
void changeFileLists(TwPlistValue& saveInfo, Change change) {
    if (!saveInfo.isDictionary()) return;
    for (const char* key : kTwSavedFileListKeys) {
        const TwPlistValue* list = saveInfo.find(key);
        if (!list) continue;
        // A key present with a non-array value becomes an empty array; non-string items are
        // dropped.
        TwPlistValue kept = TwPlistValue::array();
        if (list->isArray()) {
            for (const TwPlistValue& item : list->items()) {
                if (!item.isString()) continue;
                const fs::path path = change(item.asString());
                if (!path.empty()) kept.append(TwPlistValue::string(path.string()));
            }
        }
        saveInfo.set(key, std::move(kept));
    }
}

bool isInsideSites(const fs::path& path) {
    return TwIsStrictlyInside(path, TwDataFolder::getApplicatioSitesDirectoryAsURL());
}

}  // namespace

fs::path TwSiteFolderForName(const wxString& name) {
    const auto cleaned = TwUtilities::sanitizeFileNameString(name);
    // The sanitiser must leave the name as it is, so a name that would need any change names no
    // folder.
    if (!cleaned || cleaned->empty() || *cleaned != name) return {};
    const std::string utf8(name.utf8_str());
    if (!TwIsSinglePathComponent(utf8)) return {};
    return TwDataFolder::getApplicatioSitesDirectoryAsURL() / fs::path(utf8);
}

void TwKeepSaveInfoInside(TwPlistValue& saveInfo, const fs::path& folder) {
    changeFileLists(saveInfo, [&](const std::string& entry) {
        return folder.empty() ? fs::path() : insidePath(entry, folder);
    });
}

void TwRebaseSaveInfo(TwPlistValue& saveInfo, const fs::path& from, const fs::path& to) {
    changeFileLists(saveInfo, [&](const std::string& entry) {
        const fs::path path = fs::path(entry).lexically_normal();
        if (path.is_relative() || from.empty() || to.empty()) return fs::path();
        const fs::path rel = path.lexically_relative(from.lexically_normal());
        // An empty or "." result means the entry is from itself or shares no root with it; ".."
        // means it lies outside from. Example: from /S/A to /S/B turns /S/A/x.html into
        // /S/B/x.html, while /S/C/y.html gives ../C/y.html and is dropped.
        if (rel.empty() || rel == "." || hasParentStep(rel)) return fs::path();
        return to / rel;
    });
}

bool TwMoveSiteFolder(const fs::path& from, const fs::path& to, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::error_code ec;
    if (!isInsideSites(from) || !isInsideSites(to))
        return fail("\"" + from.string() + "\" and \"" + to.string() + "\" must lie inside the Sites folder");
    if (!fs::is_directory(fs::symlink_status(from, ec))) return fail("\"" + from.string() + "\" is not a folder");
    if (fs::exists(fs::symlink_status(to, ec)))
        return fail("\"" + to.string() + "\" already exists");
    // rename needs to's parent to exist; the error_code overload of rename clears ec on success,
    // so only the rename's outcome is tested.
    fs::create_directories(to.parent_path(), ec);
    fs::rename(from, to, ec);
    if (!ec) return true;
    // Another file system (or a rename refused for another reason): copy,
    // then delete the original only once the copy is complete.
    std::string why;
    if (!TwCopyTreeSkippingLinks(from, to, &why)) {
        // A partial copy is removed so the destination is left empty.
        TwRemoveTreeInsideDataFolder(to);
        return fail(why.empty() ? ec.message() : why);
    }
    TwRemoveTreeInsideDataFolder(from);
    return true;
}
