/*
 * Plain string helpers for remote names, paths and URLs. Only UrlPath calls into libcurl, and it
 * frees the URL handle and any returned part on every path out.
 */
#include "TwRemotePaths.h"

#include "TwPercentEncoding.h"

#include <curl/curl.h>

bool TwRemotePaths::IsSafeFtpArgument(const wxString& text) {
    for (const wxUniChar c : text) {
        if (c == '\r' || c == '\n' || c == wxUniChar(0)) return false;
    }
    return true;
}

wxString TwRemotePaths::SftpQuoted(const wxString& path) {
    wxString quoted = "\"";
    for (const wxUniChar c : path) {
        // Only the quote and the backslash are escaped, so a"b becomes "a\"b" when quoted.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

wxString TwRemotePaths::UrlPath(const wxString& url) {
    CURLU* handle = curl_url();
    if (!handle) return {};
    wxString path;
    char* part = nullptr;
    // CURLU_NON_SUPPORT_SCHEME lets schemes this libcurl build does not support still parse, and
    // CURLU_URLDECODE returns the path decoded.
    if (curl_url_set(handle, CURLUPART_URL, url.utf8_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_get(handle, CURLUPART_PATH, &part, CURLU_URLDECODE) == CURLUE_OK && part) {
        path = wxString::FromUTF8(part);
    }
    curl_free(part);
    curl_url_cleanup(handle);
    return path;
}

wxString TwRemotePaths::Join(const wxString& folder, const wxString& name) {
    if (folder.empty()) return name;
    if (name.empty()) return folder;
    const bool folderSlash = folder.EndsWith("/");
    const bool nameSlash = name.StartsWith("/");
    // "/a/" joined with "/b" gives "/a/b", and "/a" joined with "b" gives "/a/b".
    if (folderSlash && nameSlash) return folder + name.substr(1);
    if (folderSlash || nameSlash) return folder + name;
    return folder + "/" + name;
}

wxString TwRemotePaths::AsFolderUrl(const wxString& url) { return url.EndsWith("/") ? url : url + "/"; }

wxString TwRemotePaths::SubfolderUrl(const wxString& folderUrl, const wxString& path) {
    return Join(AsFolderUrl(folderUrl), TwPercentEncodePath(path)) + "/";
}
