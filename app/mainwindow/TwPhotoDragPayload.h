// Photos dragged inside the program: a private data format holding the
// process that wrote it and either the library names of the dragged photos
// or the number under which the main window keeps the photo-source photos
// being dragged (their paths never travel through the drag data). Data from
// another process or in any other shape is refused, so text dropped from
// outside is never read as photo names or paths.
#pragma once

#include <wx/string.h>

#include <optional>
#include <vector>

inline constexpr const char* kTwPhotoDragFormat = "application/x-folioset-photos";

struct TwPhotoDragPayload {
    std::vector<wxString> names;             // library file names, in grid order
    std::optional<unsigned long> sourceDrag;  // or: photo-source photos kept under this number
};

wxString TwEncodePhotoDrag(const TwPhotoDragPayload& payload);
// None for foreign data: another header, another process, or a name that
// is not a single file-name component.
std::optional<TwPhotoDragPayload> TwDecodePhotoDrag(const wxString& text);
