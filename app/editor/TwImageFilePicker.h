// The site settings editor's single-file open dialog: the window gives the
// wx one, tests a scripted one.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <optional>
#include <vector>

class TwImageFilePicker {
public:
    virtual ~TwImageFilePicker() = default;
    // One file of the given extensions, starting in folder; none when
    // cancelled.
    virtual std::optional<std::filesystem::path> chooseImageFile(const std::filesystem::path& folder,
                                                                 const std::vector<wxString>& extensions) = 0;
};
