// One cell of the photo grid: the picture it shows and its title.
#pragma once

#include <wx/string.h>

#include <filesystem>

struct TwGridItem {
    std::filesystem::path image;  // thumbnail or photo file
    wxString title;
};
