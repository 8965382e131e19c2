// The effect tab's picture: a photo and the effect to show it with (empty
// for none).
#pragma once

#include <wx/string.h>

#include <filesystem>

struct TwEffectPreviewRequest {
    std::filesystem::path photo;
    wxString effect;
    bool operator==(const TwEffectPreviewRequest&) const = default;
};
