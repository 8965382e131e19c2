/*
 * Escapes values for each place they can take in generated HTML, and substitutes placeholders,
 * applying each placeholder's own escaping to its value.
 */
#include "TwHtmlText.h"

#include "TwPercentEncoding.h"

#include <string>

// For example Tom's "A&B" becomes Tom&#39;s &quot;A&amp;B&quot;; every other character, non-ASCII
// included, is copied unchanged.
wxString TwHtmlEscape(const wxString& text) {
    wxString escaped;
    escaped.reserve(text.length());
    for (const wxUniChar c : text) {
        switch (c.GetValue()) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

wxString TwEscapeFor(TwEscape escape, const wxString& value) {
    switch (escape) {
        // Quotes are left as they are, so this form suits element content, not attribute values.
        case TwEscape::Text: {
            wxString escaped;
            escaped.reserve(value.length());
            for (const wxUniChar c : value) {
                switch (c.GetValue()) {
                    case '&': escaped += "&amp;"; break;
                    case '<': escaped += "&lt;"; break;
                    case '>': escaped += "&gt;"; break;
                    default: escaped += c;
                }
            }
            return escaped;
        }
        case TwEscape::Attribute: return TwHtmlEscape(value);
        // Percent-encoding runs first and its output is then attribute-escaped, so any ampersand,
        // quote or angle bracket still present after encoding is escaped as well.
        case TwEscape::Url: return TwHtmlEscape(TwPercentEncodePath(value));
        case TwEscape::Markup: break;
    }
    // Markup, and any value outside the four listed cases, comes here and is returned unchanged.
    return value;
}

void TwReplacePlaceholder(wxString& text, const TwPlaceholder& placeholder, const wxString& value) {
    // The value is escaped once, then wxString::Replace substitutes every occurrence; a template
    // without the placeholder is left unchanged.
    text.Replace(placeholder.name, TwEscapeFor(placeholder.escape, value));
}
