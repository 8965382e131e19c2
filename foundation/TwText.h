// Small text helpers shared by every layer.
#pragma once

#include <wx/string.h>

#include <string>

// The UTF-8 bytes of a wx string.
std::string TwUtf8(const wxString& text);

// What follows the last "/" of a path; the whole text when it has none.
std::string TwLastPathComponent(const std::string& path);
wxString TwLastPathComponent(const wxString& path);
