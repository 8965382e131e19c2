// Small text tools for generated pages: escaping for attributes, percent-
// encoding of file names in links, and placeholder substitution.
#pragma once

#include <wx/string.h>

// & < > " ' as character references, for text placed inside an attribute.
wxString TwHtmlEscape(const wxString& text);

// A file name (or a relative path of names) as it goes into href or src:
// UTF-8 bytes other than letters, digits, "-", ".", "_", "~" and the "/"
// between names become %XX.
wxString TwPercentEncodePath(const wxString& path);

// Replaces every occurrence of placeholder with value, as plain text. An
// occurrence inside a tag (an attribute value) gets the value HTML-escaped;
// elsewhere the value goes in as written, so it may carry markup.
void TwReplacePlaceholder(wxString& text, const wxString& placeholder, const wxString& value);
