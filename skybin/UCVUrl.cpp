#include "UCVUrl.h"

#include "UCVJsonValues.h"

#include <json/value.h>

#include "ftpWorkerCmdBase.h"

#include <cctype>
#include <cstdio>
#include <string>

// The transfer engine's credential encoding, so both sides agree.
wxString UCVUrlEncodeCredential(const wxString& text) { return ftpWorkerCmdBase::UrlEncodeCredential(text); }

// Letters, digits, blanks and "./_~" stay; every other UTF-8 byte is escaped.
wxString UCVUrlEncodePath(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string out;
    for (size_t i = 0; i < utf8.length(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.data()[i]);
        if (std::isalnum(c) || c == ' ' || c == '.' || c == '/' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return wxString::FromUTF8(out);
}

wxString UCVBuildUrl(const wxString& base, const wxString& path, bool encodePath, const wxString& user,
                     const wxString& password) {
    const int schemeEnd = base.Find("://");
    if (schemeEnd == wxNOT_FOUND) return {};
    const wxString scheme = base.Left(static_cast<size_t>(schemeEnd));
    const wxString afterScheme = base.Mid(static_cast<size_t>(schemeEnd) + 3);
    const int queryStart = afterScheme.Find('?', true);
    wxString rest = queryStart == wxNOT_FOUND ? afterScheme : afterScheme.Left(static_cast<size_t>(queryStart));
    const wxString query = queryStart == wxNOT_FOUND ? wxString() : afterScheme.Mid(static_cast<size_t>(queryStart));
    if (encodePath) rest = UCVUrlEncodePath(rest);

    wxString credentials;
    if (!user.empty()) {
        credentials = UCVUrlEncodeCredential(user);
        if (!password.empty()) credentials += ":" + UCVUrlEncodeCredential(password);
        credentials += "@";
    }
    wxString url = scheme + "://" + credentials + rest + query;
    if (!path.empty()) {
        if (!url.EndsWith("/")) url += "/";
        url += path;
    }
    return url;
}

wxString UCVUrlWithoutCredentials(const wxString& url) {
    const int schemeEnd = url.Find("://");
    if (schemeEnd == wxNOT_FOUND) return url;
    const size_t authorityStart = static_cast<size_t>(schemeEnd) + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == wxString::npos) authorityEnd = url.length();
    const size_t at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == wxString::npos || at < authorityStart) return url;
    return url.Left(authorityStart) + url.Mid(at + 1);
}

UCVActionMap::UCVActionMap() { Reset(); }

void UCVActionMap::Reset() {
    m_actions.clear();
    m_named.clear();
    m_actions[kConnectMessage] = "index.json";
}

void UCVActionMap::Replace(const Json::Value& connectReply) {
    m_actions.clear();
    m_named.clear();
    if (const Json::Value* actions = UCVJson::Member(connectReply, "actions"); actions && actions->isArray()) {
        for (const Json::Value& action : *actions) {
            const int id = UCVJson::GetInt(action, "id", -1);
            const Json::Value* url = UCVJson::Member(action, "url");
            if (id < 0 || !url || !url->isString()) continue;
            m_actions[id] = url->asString();
        }
    }
    if (const Json::Value* urls = UCVJson::Member(connectReply, "urls"); urls && urls->isArray()) {
        for (const Json::Value& entry : *urls) {
            const Json::Value* id = UCVJson::Member(entry, "id");
            const Json::Value* path = UCVJson::Member(entry, "path");
            if (!id || !id->isString() || !path || !path->isString()) continue;
            m_named[id->asString()] = path->asString();
        }
    }
}

std::string UCVActionMap::Get(int messageId) const {
    const auto it = m_actions.find(messageId);
    return it == m_actions.end() ? std::string() : it->second;
}

wxString UCVActionMap::MessageUrl(const wxString& builtUrl, int messageId) const {
    const auto it = m_actions.find(messageId);
    if (it == m_actions.end()) return {};
    wxString url = builtUrl;
    if (!url.EndsWith("/")) url += "/";
    return url + wxString::FromUTF8(it->second);
}

std::string UCVActionMap::NamedUrl(const std::string& id) const {
    const auto it = m_named.find(id);
    return it == m_named.end() ? std::string() : it->second;
}
