// What the main window remembers across runs: its size, position and
// maximised state, the splitter, the zoom, the last selected site and the
// folder photos were last added from.
// Kept in the data folder's "window.xml", written atomically.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <optional>

struct TwWindowState {
    std::optional<int> x, y;  // none: centred on the screen
    int width = 1080;
    int height = 800;
    bool maximized = false;
    int splitter = 220;
    double zoom = 0.34;
    wxString lastSite;
    std::filesystem::path addPhotosFolder;  // none: the Pictures folder

    static std::filesystem::path defaultFile();
    // Missing or unreadable file, or values out of range: the defaults.
    static TwWindowState load(const std::filesystem::path& file = defaultFile());
    bool save(const std::filesystem::path& file = defaultFile()) const;
};
