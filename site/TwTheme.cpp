/*
 * Builds an immutable theme from its manifest file and answers lookups on its key-to-text values.
 * initWithThemeManifest rejects a manifest whose real location is outside its folder. It then adds
 * four computed path values and lets the manifest's own values override them, path keys only when
 * they stay inside the folder. Path lookups for previews and layouts return an empty path unless
 * the file lies inside the theme folder both lexically and with links resolved.
 */
#include "TwTheme.h"

#include "TwDataFolder.h"
#include "TwNumbers.h"
#include "TwSafePaths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

bool isFile(const fs::path& path) {
    std::error_code ec;
    // Errors such as missing permission count as not a file.
    return fs::is_regular_file(path, ec);
}

bool isPathKey(const std::string& key) {
    return key == TwTheme::kManifestPath || key == TwTheme::kThemePath ||
           key == TwTheme::kPreviewPath || key == TwTheme::kHtmlPath;
}

// A manifest's own path value (relative to the theme folder, or absolute)
// as an absolute path, when it lies strictly inside the folder (lexically
// and with links resolved).
std::optional<wxString> placeInside(const wxString& text, const fs::path& folder) {
    const fs::path path = TwStringToPath(text);
    // Empty text gives none, so the computed path stays.
    if (path.empty()) return std::nullopt;
    const fs::path absolute = path.is_absolute() ? path : folder / path;
    if (!TwIsStrictlyInside(absolute, folder)) return std::nullopt;
    return TwPathToString(absolute);
}

// Where the file really is, every link on the way followed (the last one
// too), lies strictly inside the folder, wherever that folder really is.
bool resolvesInside(const fs::path& path, const fs::path& folder) {
    std::error_code ec;
    // weakly_canonical resolves the links of the existing part even when the file itself is
    // missing; any error counts as outside.
    const fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return false;
    const fs::path realFolder = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    if (ec) return false;
    const fs::path rel = real.lexically_relative(realFolder);
    // "." is the folder itself and a leading ".." is outside. With folder /t, the file /t/html/a
    // gives "html/a" (inside), while /u/x gives "../u/x" (outside).
    return !rel.empty() && rel != "." && rel.begin()->string() != "..";
}

}  // namespace

std::shared_ptr<const TwTheme> TwTheme::initWithThemeManifest(const fs::path& manifest,
                                                              std::string* error) {
    const fs::path folder = manifest.parent_path();
    // A manifest that resolves outside its folder rejects the whole theme, and the reason is
    // passed back through error.
    if (!resolvesInside(manifest, folder)) {
        if (error) *error = "the manifest is a link to a file outside the theme's folder";
        return nullptr;
    }
    auto values = TwReadThemeManifest(manifest, error);
    if (!values) return nullptr;
    const fs::path previewPng = folder / "preview.png";
    TwThemeValues all = {
        {kManifestPath, TwPathToString(manifest)},
        {kThemePath, TwPathToString(folder) + "/"},
        {kPreviewPath, TwPathToString(isFile(previewPng) ? previewPng : folder / "preview.jpg")},
        {kHtmlPath, TwPathToString(folder) + "/html/"},
    };
    // Manifest values replace the computed ones. A path value that leaves the folder is dropped,
    // and the computed path stays.
    for (auto& [key, text] : *values) {
        if (!isPathKey(key)) {
            all[key] = std::move(text);
        } else if (const std::optional<wxString> inside = placeInside(text, folder)) {
            all[key] = *inside;
        }  // else a theme reaching outside its folder keeps the computed path
    }
    return std::make_shared<const TwTheme>(std::move(all));
}

std::optional<wxString> TwTheme::value(const std::string& key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    return it->second;
}

long long TwTheme::intValue(const std::string& key, long long fallback) const {
    const auto text = value(key);
    if (!text) return fallback;
    // Missing or non-numeric text gives the fallback.
    return TwParseInteger(text->utf8_string()).value_or(fallback);
}

fs::path TwTheme::pathValue(const char* key) const { return TwStringToPath(value(key).value_or(wxString())); }

fs::path TwTheme::themeFolder() const { return pathValue(kThemePath); }
fs::path TwTheme::htmlFolder() const { return pathValue(kHtmlPath); }
fs::path TwTheme::previewFile() const {
    const fs::path file = pathValue(kPreviewPath);
    return isOwnFile(file) ? file : fs::path();
}

bool TwTheme::isOwnFile(const fs::path& path) const {
    // Both checks are needed: the lexical one catches ".." paths and the resolved one catches
    // links that lead out.
    return TwIsStrictlyInside(path, themeFolder()) && resolvesInside(path, themeFolder());
}

fs::path TwTheme::layoutFile(int page) const {
    static constexpr const char* kNames[] = {"home", "gallery", "contact", "about"};
    // Pages are numbered 1 to 4, so page 3 looks for layouts/contact.jpg. Anything out of range
    // gives an empty path.
    if (page < 1 || page > 4) return {};
    const fs::path base = themeFolder() / "layouts" / kNames[page - 1];
    const fs::path jpg = fs::path(base).replace_extension(".jpg");
    // Without a .jpg, the .png path is taken whether or not that file exists.
    const fs::path file = isFile(jpg) ? jpg : fs::path(base).replace_extension(".png");
    return isOwnFile(file) ? file : fs::path();
}
