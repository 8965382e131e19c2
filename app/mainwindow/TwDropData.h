// What was dropped on the main window: files from the file manager, or the
// private data of photos dragged inside the program, or plain text (never
// read as paths).
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <optional>
#include <vector>

struct TwDropData {
    std::vector<std::filesystem::path> files;
    std::optional<wxString> photoDrag;
    bool plainTextOnly = false;
};
