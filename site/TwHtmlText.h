// Small text tools for generated pages: escaping for text, attributes and
// links, percent-encoding of file names, and placeholder substitution.
#pragma once

#include <wx/string.h>

// & < > " ' as character references, for text placed inside an attribute.
wxString TwHtmlEscape(const wxString& text);


// How a value is made safe for the place it goes to.
enum class TwEscape {
    Text,       // element content that is plain text: & < > escaped
    Attribute,  // a quoted attribute value: & < > " ' escaped
    Url,        // a relative file path in href or src: percent-encoded, then as an attribute
    Markup,     // markup the site's owner wrote or the generator built: as written
};

wxString TwEscapeFor(TwEscape escape, const wxString& value);

// A template placeholder and how its value is escaped, wherever in the
// template it stands.
struct TwPlaceholder {
    const char* name;  // "%NAME%"
    TwEscape escape;
};

// Replaces every occurrence of the placeholder with the value, escaped as
// the placeholder says.
void TwReplacePlaceholder(wxString& text, const TwPlaceholder& placeholder, const wxString& value);
