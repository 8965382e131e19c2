/*
 * Reads and writes the main window's remembered state as a property-list dictionary. Every number
 * read is clamped, so a damaged or hand-edited file still gives a usable window; keys that are
 * absent keep the struct's defaults.
 */
#include "TwWindowState.h"

#include "TwDataFolder.h"
#include "TwPlist.h"

#include <algorithm>

namespace {
// Sides are clamped to 200..20000 and positions to -20000..20000; a stored width of 50 loads as
// 200.
constexpr int kMinSide = 200;
constexpr int kMaxSide = 20000;
}  // namespace

std::filesystem::path TwWindowState::defaultFile() {
    return TwDataFolder::getApplicationSupportDirectoryAsURL() / "window.xml";
}

TwWindowState TwWindowState::load(const std::filesystem::path& file) {
    TwWindowState state;
    const auto root = TwPlistReadFile(file);
    // An unreadable file, or a root that is not a dictionary, returns every field at its default.
    if (!root || !root->isDictionary()) return state;
    // x and y are set only when present, so a missing position stays unset and the window is
    // centred.
    if (const auto x = root->get("x").asInteger()) state.x = static_cast<int>(std::clamp<std::int64_t>(*x, -kMaxSide, kMaxSide));
    if (const auto y = root->get("y").asInteger()) state.y = static_cast<int>(std::clamp<std::int64_t>(*y, -kMaxSide, kMaxSide));
    // The current default is passed as the fallback, so a missing key and a clamped value both end
    // in a usable size.
    state.width = static_cast<int>(std::clamp<std::int64_t>(root->get("width").asInteger(state.width), kMinSide, kMaxSide));
    state.height = static_cast<int>(std::clamp<std::int64_t>(root->get("height").asInteger(state.height), kMinSide, kMaxSide));
    state.maximized = root->get("maximized").asBool(false);
    state.splitter = static_cast<int>(std::clamp<std::int64_t>(root->get("splitter").asInteger(state.splitter), 120, 2000));
    state.zoom = std::clamp(root->get("zoom").asDouble(state.zoom), 0.0, 1.0);
    state.lastSite = root->get("lastSite").asWxString();
    state.addPhotosFolder = TwStringToPath(root->get("addPhotosFolder").asWxString());
    return state;
}

bool TwWindowState::save(const std::filesystem::path& file) const {
    TwPlistValue root = TwPlistValue::dictionary();
    // A position is written only when it is set, so an unset position is still unset after the
    // next load.
    if (x) root.set("x", TwPlistValue::integer(*x));
    if (y) root.set("y", TwPlistValue::integer(*y));
    root.set("width", TwPlistValue::integer(width));
    root.set("height", TwPlistValue::integer(height));
    root.set("maximized", TwPlistValue::boolean(maximized));
    root.set("splitter", TwPlistValue::integer(splitter));
    root.set("zoom", TwPlistValue::real(zoom));
    root.set("lastSite", lastSite);
    // An empty folder is left out of the file.
    if (!addPhotosFolder.empty()) root.set("addPhotosFolder", TwPathToString(addPhotosFolder));
    return static_cast<bool>(TwPlistWriteFile(file, root));
}
