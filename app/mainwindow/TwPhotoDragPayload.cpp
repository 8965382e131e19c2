/*
 * Writes and reads the drag text: a header line, a line naming the writing process, then either
 * one number line or one line per library name, with every line ending in a newline. Decoding
 * checks those pieces in that order and refuses anything one line or one character off, so only
 * text written by this same process comes back as a payload.
 */
#include "TwPhotoDragPayload.h"

#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr const char* kLibraryHeader = "folioset-photos 1";
constexpr const char* kSourceHeader = "folioset-source-photos 1";

// Decoding compares this line exactly, so drag text written by any other process, even another
// copy of this program, is refused.
wxString processLine() { return wxString::Format("pid %lu", static_cast<unsigned long>(wxGetProcessId())); }

// Refuses empty names, "." and "..", slashes of either kind and control characters, so each
// accepted name stays a single path component.
bool isSingleComponent(const wxString& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const wxUniChar c : name) {
        if (c == '/' || c == '\\' || c.GetValue() < 0x20 || c.GetValue() == 0x7f) return false;
    }
    return true;
}

}  // namespace

wxString TwEncodePhotoDrag(const TwPhotoDragPayload& payload) {
    if (payload.sourceDrag)
        return wxString(kSourceHeader) + "\n" + processLine() + "\n" + wxString::Format("%lu\n", *payload.sourceDrag);
    wxString text = wxString(kLibraryHeader) + "\n" + processLine() + "\n";
    for (const wxString& name : payload.names) text += name + "\n";
    return text;
}

std::optional<TwPhotoDragPayload> TwDecodePhotoDrag(const wxString& text) {
    // wxTOKEN_RET_EMPTY_ALL keeps empty pieces, so "h\np\nx\n" splits into four pieces, the last
    // one empty; text without the final newline fails the back() check.
    const wxArrayString lines = wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    // header, process, at least one entry, and the final empty piece
    if (lines.size() < 4 || lines[1] != processLine() || !lines.back().empty()) return std::nullopt;
    TwPhotoDragPayload payload;
    if (lines[0] == kSourceHeader) {
        unsigned long number = 0;
        const wxString& digits = lines[2];
        // Only plain decimal digits reach ToULong, and ToULong still fails on a value too large
        // for unsigned long.
        const bool allDigits = !digits.empty() && digits.size() <= 18 &&
                               std::all_of(digits.begin(), digits.end(), [](wxUniChar c) { return c >= '0' && c <= '9'; });
        // A number drag is exactly header, process, number and the trailing empty piece.
        if (lines.size() != 4 || !allDigits || !digits.ToULong(&number)) return std::nullopt;
        payload.sourceDrag = number;
        return payload;
    }
    if (lines[0] != kLibraryHeader) return std::nullopt;
    // Every piece between the process line and the trailing empty one is a name; one bad name
    // refuses the whole drag.
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        if (!isSingleComponent(lines[i])) return std::nullopt;
        payload.names.push_back(lines[i]);
    }
    return payload;
}
