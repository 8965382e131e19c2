// One cell of the photo grid: the picture it shows, its title and the
// tooltip that tells more about it (empty: none).
#pragma once

#include <wx/string.h>

#include <filesystem>

struct TwGridItem {
    std::filesystem::path image;  // thumbnail or photo file
    wxString title;
    wxString toolTip = {};
};
