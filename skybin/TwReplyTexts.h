// What the client reads out of a reply's text before a handler sees it: an
// HTML page instead of JSON, the service's error lines, and the text with
// the generated password of an account-creation reply masked.
#pragma once

#include <json/value.h>
#include <wx/string.h>

#include <string>

// Whether `text` is an HTML page (a server's error page, not a reply).
bool TwIsServerPage(const std::string& text);
// "code - description" lines of the "errors" array of `root`; empty without one.
wxString TwReplyErrorsText(const Json::Value& root);
// The errors of a reply text in either envelope ("response" or "headers");
// empty when it has none.
wxString TwReplyErrorsOf(const std::string& text);
// The generated password of an account-creation reply never reaches a text
// that may be shown or logged.
std::string TwReplyWithoutPassword(const std::string& text);
