#include "TwPhotoDragPayload.h"

#include <wx/tokenzr.h>
#include <wx/utils.h>

namespace {

constexpr const char* kHeader = "folioset-photos 1";

wxString processLine() { return wxString::Format("pid %lu", static_cast<unsigned long>(wxGetProcessId())); }

bool isSingleComponent(const wxString& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const wxUniChar c : name) {
        if (c == '/' || c == '\\' || c.GetValue() < 0x20 || c.GetValue() == 0x7f) return false;
    }
    return true;
}

}  // namespace

wxString TwEncodePhotoDrag(const TwPhotoDragPayload& payload) {
    wxString text = wxString(kHeader) + "\n" + processLine() + "\n";
    for (const wxString& name : payload.names) text += name + "\n";
    return text;
}

std::optional<TwPhotoDragPayload> TwDecodePhotoDrag(const wxString& text) {
    const wxArrayString lines = wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    // header, process, at least one name, and the final empty piece
    if (lines.size() < 4 || lines[0] != kHeader || lines[1] != processLine() || !lines.back().empty()) {
        return std::nullopt;
    }
    TwPhotoDragPayload payload;
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        if (!isSingleComponent(lines[i])) return std::nullopt;
        payload.names.push_back(lines[i]);
    }
    return payload;
}
