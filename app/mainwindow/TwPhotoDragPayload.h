// Photos dragged inside the program: a private data format holding the
// library names of the dragged photos and the process that wrote them.
// Data from another process or in any other shape is refused, so text
// dropped from outside is never read as photo names or paths.
#pragma once

#include <wx/string.h>

#include <optional>
#include <vector>

inline constexpr const char* kTwPhotoDragFormat = "application/x-folioset-photos";

struct TwPhotoDragPayload {
    std::vector<wxString> names;  // library file names, in grid order
};

wxString TwEncodePhotoDrag(const TwPhotoDragPayload& payload);
// None for foreign data: another header, another process, or a name that
// is not a single file-name component.
std::optional<TwPhotoDragPayload> TwDecodePhotoDrag(const wxString& text);
