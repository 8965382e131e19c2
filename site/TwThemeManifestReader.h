// Reads a theme's manifest.xml: any XML document whose elements carry the
// theme's values. Every element with text becomes one entry, keyed by the
// element's name without "_"; nesting is flattened.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

using TwThemeValues = std::map<std::string, wxString>;

// The text of an element is the concatenation of every piece the parser
// hands over until the next tag; it is kept exactly as written, except that
// text beginning with a line feed (the layout between elements) is ignored.
// None, with the reason in error, when the document is not well-formed XML.
std::optional<TwThemeValues> TwParseThemeManifest(std::string_view xml, std::string* error = nullptr);

// As above, for a file; none when it cannot be read either.
std::optional<TwThemeValues> TwReadThemeManifest(const std::filesystem::path& path, std::string* error = nullptr);
