// The headers an object of a site is stored with: its Content-Type from
// the file's extension and a Cache-Control. Photos and thumbnails keep
// their names when they are rendered again (a new effect, a new crop), so
// they are cached for a day, not for ever; pages, styles, scripts and the
// manifest are checked again on every visit.
#pragma once

#include <wx/string.h>

#include <string>

namespace TwObjectHeaders {

std::string contentType(const wxString& path);
std::string cacheControl(const wxString& path);
constexpr const char* kRevalidate = "no-cache";

}  // namespace TwObjectHeaders
