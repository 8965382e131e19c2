// Percent-encoding of URL parts: the UTF-8 bytes of a text, ASCII letters
// and digits and the characters of `keep` as they are, every other byte as
// "%" and two upper-case hex digits. With keepEscapes an existing "%XX"
// stays as it is (a path that was encoded already).
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

std::string TwPercentEncode(const std::string& utf8, std::string_view keep, bool keepEscapes = false);
wxString TwPercentEncode(const wxString& text, std::string_view keep, bool keepEscapes = false);

// A file name (or a relative path of names) as it goes into href or src or
// a file: URL: letters, digits, "-", ".", "_", "~" and the "/" between names
// stay.
wxString TwPercentEncodePath(const wxString& path);
