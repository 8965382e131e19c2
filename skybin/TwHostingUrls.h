// The hosting service's URL scheme: addresses with credentials for the
// transfer engine, the encodings they use, and the map from message number
// to action path.
#pragma once

#include <json/value.h>
#include <wx/string.h>

#include <map>
#include <string>

// "!", "#", "%", "/", ":", "?" and "@" percent-encoded; everything else kept.
wxString TwUrlEncodeCredential(const wxString& text);
// Letters, digits, space, ".", "/", "_" and "~" kept; every other character
// becomes "%" and its character code in upper-case hex.
wxString TwUrlEncodePath(const wxString& text);

// scheme "://" [user[":" password] "@"] rest-of-base [query of base] ["/" path].
// Empty when `base` has no "://". The rest of the base is encoded as a path
// when `encodePath` is set; the query (from the last "?") is kept unchanged.
wxString TwBuildHostingUrl(const wxString& base, const wxString& path, bool encodePath, const wxString& user,
                           const wxString& password);

// The URL with any user information removed (for texts shown or logged).
wxString TwUrlWithoutCredentials(const wxString& url);

// Message number -> action path, and the named URLs of the connect reply.
class TwActionMap {
public:
    static constexpr int kConnectMessage = 100;

    // Before the connect reply: only 100 -> "index.json".
    TwActionMap();
    void Reset();

    // Replaces the map with the "actions" ({"id", "url"}) and the named URLs
    // with the "urls" ({"id", "path"}) of a connect reply object; elements of
    // the wrong shape are skipped.
    void Replace(const Json::Value& connectReply);

    bool Has(int messageId) const { return m_actions.count(messageId) != 0; }
    // Empty when the number has no action.
    std::string Get(int messageId) const;
    // The built URL, a "/" when it does not end with one, and the action path;
    // empty when the number has no action.
    wxString MessageUrl(const wxString& builtUrl, int messageId) const;

    const std::map<int, std::string>& Actions() const { return m_actions; }
    const std::map<std::string, std::string>& NamedUrls() const { return m_named; }
    std::string NamedUrl(const std::string& id) const;

private:
    std::map<int, std::string> m_actions;
    std::map<std::string, std::string> m_named;
};
