/*
 * Reads, writes and builds the manifest that records every published file with its size and MD5
 * digest. parse turns JSON text into the path-to-file map and refuses the whole text on the first
 * bad or duplicate entry. toJson writes the same shape back. ofFolder walks a local folder to
 * build a manifest of what the site holds now. isSafePath guards both parse and ofFolder, so no
 * path from either source can leave the site's folder.
 */
#include "TwSiteManifest.h"

#include "TwDataFolder.h"
#include "TwJsonValues.h"
#include "TwMd5.h"

#include <wx/intl.h>

#include <filesystem>

namespace {

// parse accepts only this value of "format" and toJson always writes it, so a manifest with
// another number reads as none.
constexpr int kFormat = 1;

// Exactly 32 lower-case hex digits; an upper-case digest is refused, which makes the whole
// manifest unreadable.
bool isMd5(const std::string& text) {
    if (text.size() != 32) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

bool TwSiteManifest::isSafePath(const wxString& path) {
    if (path.empty() || path.StartsWith("/") || path.EndsWith("/")) return false;
    for (const wxUniChar c : path)
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    size_t start = 0;
    // Checks each part between slashes: "a//b" yields an empty part and "a/../b" yields "..".
    // After the last part slash equals size, so start becomes size + 1 and the loop ends.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == wxString::npos) slash = path.size();
        const wxString part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

std::optional<TwSiteManifest> TwSiteManifest::parse(std::string_view text) {
    if (text.size() > kMaxBytes) return std::nullopt;
    Json::Value document;
    if (!TwJson::Parse(std::string(text), document) || !document.isObject()) return std::nullopt;
    const Json::Value* format = TwJson::Member(document, "format");
    const Json::Value* files = TwJson::Member(document, "files");
    if (!format || TwJson::ToInt(*format) != kFormat || !files || !files->isArray()) return std::nullopt;
    TwSiteManifest manifest;
    for (const Json::Value& entry : *files) {
        const Json::Value* path = TwJson::Member(entry, "path");
        const Json::Value* size = TwJson::Member(entry, "size");
        const Json::Value* md5 = TwJson::Member(entry, "md5");
        if (!path || !path->isString() || !size || !md5 || !md5->isString()) return std::nullopt;
        const std::string pathBytes = path->asString();
        // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so an empty name from
        // non-empty bytes is refused as undecodable.
        const wxString name = wxString::FromUTF8(pathBytes.data(), pathBytes.size());
        const auto bytes = TwJson::ToUInt64(*size);
        if ((name.empty() && !pathBytes.empty()) || !isSafePath(name) || !bytes || !isMd5(md5->asString()))
            return std::nullopt;
        // A path listed twice makes the whole manifest invalid rather than letting one entry win.
        if (!manifest.files.emplace(name, TwSiteFile{*bytes, md5->asString()}).second) return std::nullopt;
    }
    return manifest;
}

std::string TwSiteManifest::toJson() const {
    Json::Value document(Json::objectValue);
    document["format"] = kFormat;
    // A reference into the document, so entries appended below end up in the written text.
    Json::Value& list = document["files"] = Json::Value(Json::arrayValue);
    // The map keeps paths sorted, so the same files always give the same text.
    for (const auto& [path, file] : files) {
        Json::Value entry(Json::objectValue);
        entry["path"] = std::string(path.utf8_str());
        entry["size"] = static_cast<Json::UInt64>(file.size);
        entry["md5"] = file.md5;
        list.append(std::move(entry));
    }
    return TwJson::Compact(document);
}

std::optional<TwSiteManifest> TwSiteManifest::ofFolder(const wxString& folder, wxString* error) {
    namespace fs = std::filesystem;
    auto fail = [error](const wxString& text) {
        if (error) *error = text;
        return std::nullopt;
    };
    const fs::path root = TwStringToPath(folder);
    std::error_code ec;
    // symlink_status makes a link standing in for the site's folder count as not a folder.
    if (!fs::is_directory(fs::symlink_status(root, ec)))
        return fail(wxString::Format(_("The site's folder \"%s\" cannot be read."), folder));
    TwSiteManifest manifest;
    // Hidden entries are no part of a site; links are neither followed nor sent.
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        const fs::path relative = it->path().lexically_relative(root);
        const wxString path = TwPathToString(relative.generic_string());
        // The link's own status, so links are neither regular files nor folders and fall through
        // to the skip below.
        const fs::file_status status = it->symlink_status(ec);
        if (ec) break;
        if (it->path().filename().string().starts_with(".")) {
            // Without this the iterator would still descend into a hidden folder and list its
            // contents.
            if (fs::is_directory(status)) it.disable_recursion_pending();
            continue;
        }
        if (!fs::is_regular_file(status)) continue;
        if (!isSafePath(path))
            return fail(wxString::Format(_("The file \"%s\" has a name that cannot be sent to a server (it holds a "
                                           "control character or a backslash). Rename it and publish again."),
                                         path));
        TwSiteFile file;
        file.size = it->file_size(ec);
        if (ec || TwMd5OfFile(it->path(), file.md5) != TwMd5Result::Ok)
            return fail(wxString::Format(_("The file \"%s\" of the site cannot be read."), path));
        manifest.files.emplace(path, std::move(file));
    }
    // An error raised while advancing the iterator ends the loop early; this reports it rather
    // than returning a partial manifest.
    if (ec) return fail(wxString::Format(_("The site's folder \"%s\" cannot be read completely."), folder));
    return manifest;
}
