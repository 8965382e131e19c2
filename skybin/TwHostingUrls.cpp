/*
 * Builds the service's addresses, strips user information from addresses shown to people, and
 * keeps the action map. The action map starts with the connect action and is replaced by a connect
 * reply's lists. MessageUrl joins an address built here with the action path of a message number.
 */
#include "TwHostingUrls.h"

#include "TwJsonValues.h"
#include "TwPercentEncoding.h"

#include <json/value.h>

#include "TwTransferCommand.h"

#include <string>

// The transfer engine's credential encoding, so both sides agree.
wxString TwUrlEncodeCredential(const wxString& text) { return TwTransferCommand::UrlEncodeCredential(text); }

// Letters, digits, blanks and "./_~" stay; every other UTF-8 byte is escaped.
wxString TwUrlEncodePath(const wxString& text) { return TwPercentEncode(text, " ./_~"); }

wxString TwBuildHostingUrl(const wxString& base, const wxString& path, bool encodePath, const wxString& user,
                           const wxString& password) {
    // The scheme ends at the first "://"; the query starts at the last "?", found by searching
    // from the end.
    const int schemeEnd = base.Find("://");
    if (schemeEnd == wxNOT_FOUND) return {};
    const wxString scheme = base.Left(static_cast<size_t>(schemeEnd));
    const wxString afterScheme = base.Mid(static_cast<size_t>(schemeEnd) + 3);
    const int queryStart = afterScheme.Find('?', true);
    wxString rest = queryStart == wxNOT_FOUND ? afterScheme : afterScheme.Left(static_cast<size_t>(queryStart));
    const wxString query = queryStart == wxNOT_FOUND ? wxString() : afterScheme.Mid(static_cast<size_t>(queryStart));
    if (encodePath) rest = TwUrlEncodePath(rest);

    wxString credentials;
    if (!user.empty()) {
        credentials = TwUrlEncodeCredential(user);
        if (!password.empty()) credentials += ":" + TwUrlEncodeCredential(password);
        credentials += "@";
    }
    wxString url = scheme + "://" + credentials + rest + query;
    if (!path.empty()) {
        if (!url.EndsWith("/")) url += "/";
        url += path;
    }
    return url;
}

wxString TwUrlWithoutCredentials(const wxString& url) {
    const int schemeEnd = url.Find("://");
    if (schemeEnd == wxNOT_FOUND) return url;
    const size_t authorityStart = static_cast<size_t>(schemeEnd) + 3;
    // The authority runs from after "//" up to the first "/", "?" or "#", or to the end of the
    // address.
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == wxString::npos) authorityEnd = url.length();
    // The last "@" inside the authority ends the user information, so an "@" inside a password
    // does not cut the host.
    const size_t at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    // An "@" found before the authority, or none at all, means there is no user information, and
    // the address is returned unchanged.
    if (at == wxString::npos || at < authorityStart) return url;
    return url.Left(authorityStart) + url.Mid(at + 1);
}

TwActionMap::TwActionMap() { Reset(); }

void TwActionMap::Reset() {
    m_actions.clear();
    m_named.clear();
    // The connect message has to be sendable before any connect reply has supplied actions.
    m_actions[kConnectMessage] = "index.json";
}

void TwActionMap::Replace(const Json::Value& connectReply) {
    // The default connect action is dropped too: afterwards 100 has an action only if the reply
    // lists it.
    m_actions.clear();
    m_named.clear();
    if (const Json::Value* actions = TwJson::Member(connectReply, "actions"); actions && actions->isArray()) {
        for (const Json::Value& action : *actions) {
            const int id = TwJson::GetInt(action, "id", -1);
            const Json::Value* url = TwJson::Member(action, "url");
            // A missing id reads as -1 and is skipped like any negative one. For a repeated id,
            // the later element wins.
            if (id < 0 || !url || !url->isString()) continue;
            m_actions[id] = url->asString();
        }
    }
    if (const Json::Value* urls = TwJson::Member(connectReply, "urls"); urls && urls->isArray()) {
        for (const Json::Value& entry : *urls) {
            const Json::Value* id = TwJson::Member(entry, "id");
            const Json::Value* path = TwJson::Member(entry, "path");
            if (!id || !id->isString() || !path || !path->isString()) continue;
            m_named[id->asString()] = path->asString();
        }
    }
}

std::string TwActionMap::Get(int messageId) const {
    const auto it = m_actions.find(messageId);
    return it == m_actions.end() ? std::string() : it->second;
}

wxString TwActionMap::MessageUrl(const wxString& builtUrl, int messageId) const {
    const auto it = m_actions.find(messageId);
    if (it == m_actions.end()) return {};
    wxString url = builtUrl;
    if (!url.EndsWith("/")) url += "/";
    // Action paths are stored as UTF-8 and converted here.
    return url + wxString::FromUTF8(it->second);
}

std::string TwActionMap::NamedUrl(const std::string& id) const {
    const auto it = m_named.find(id);
    return it == m_named.end() ? std::string() : it->second;
}
