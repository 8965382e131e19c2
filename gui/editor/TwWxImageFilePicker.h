// The settings editor's open dialog on wxGTK: one picture file, starting
// in the given folder.
#pragma once

#include "TwImageFilePicker.h"

class wxWindow;

class TwWxImageFilePicker : public TwImageFilePicker {
public:
    explicit TwWxImageFilePicker(wxWindow* parent) : m_parent(parent) {}
    std::optional<std::filesystem::path> chooseImageFile(const std::filesystem::path& folder,
                                                         const std::vector<wxString>& extensions) override;

private:
    wxWindow* m_parent;
};
