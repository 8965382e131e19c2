#include "TwAlertText.h"

TwAlertText TwAlertText::split(const wxString& message) {
    int depth = 0;  // brackets and quotation marks open
    for (std::size_t i = 0; i + 1 < message.length(); ++i) {
        const wxUniChar c = message[i];
        if (c == '(' || c == '[' || c == L'\u201C') ++depth;
        else if ((c == ')' || c == ']' || c == L'\u201D') && depth > 0) --depth;
        else if (c == '"') depth += depth > 0 ? -1 : 1;  // straight quotes open and close alike
        if (depth > 0 || (c != '.' && c != '?' && c != '!' && c != ':')) continue;
        const wxUniChar next = message[i + 1];
        // A colon ends the main sentence only before a line break (a list or
        // a fingerprint follows).
        if (next != '\n' && (c == ':' || next != ' ')) continue;
        TwAlertText text{message.substr(0, i + 1), message.substr(i + 1)};
        text.secondary.Trim(false);
        if (!text.secondary.empty()) return text;
    }
    return {message, wxString()};
}
