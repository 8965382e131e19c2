/*
 * Reads a raw reply text before any handler sees it: it spots an HTML page, turns the errors array
 * into "code - description" lines, and masks response.user_account.password. A text that does not
 * parse as a JSON object gives no error lines and comes back unchanged from the masking.
 */
#include "TwReplyTexts.h"

#include "TwJsonValues.h"

bool TwIsServerPage(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos) return false;
    // At most 16 bytes after the leading whitespace are lowered and compared, so a text starting
    // with a newline, two spaces and <!DOCTYPE html> counts as a page.
    const wxString head = wxString::FromUTF8(text.substr(start, 16)).Lower();
    return head.StartsWith("<html") || head.StartsWith("<!doctype");
}

wxString TwReplyErrorsText(const Json::Value& root) {
    wxString text;
    const Json::Value* errors = TwJson::Member(root, "errors");
    if (!errors || !errors->isArray()) return text;
    for (const Json::Value& error : *errors) {
        text += wxString::Format("%d - ", TwJson::GetLenientInt(error, "error_code", 0)) +
                wxString::FromUTF8(TwJson::GetString(error, "error_description")) + "\n";
    }
    return text;
}

wxString TwReplyErrorsOf(const std::string& text) {
    Json::Value document;
    if (!TwJson::Parse(text, document) || !document.isObject()) return {};
    // "response" is tried before "headers", and the first one present decides, even when it holds
    // no errors.
    for (const char* envelope : {"response", "headers"})
        if (const Json::Value* root = TwJson::Member(document, envelope)) return TwReplyErrorsText(*root);
    return {};
}

std::string TwReplyWithoutPassword(const std::string& text) {
    Json::Value document;
    // A text without the literal "password" key is returned without being parsed.
    if (text.find("\"password\"") == std::string::npos || !TwJson::Parse(text, document) || !document.isObject())
        return text;
    Json::Value* response = document.isMember("response") ? &document["response"] : nullptr;
    if (!response || !response->isObject() || !(*response)["user_account"].isObject()) return text;
    if ((*response)["user_account"].isMember("password")) (*response)["user_account"]["password"] = "***";
    return TwJson::Compact(document);
}
