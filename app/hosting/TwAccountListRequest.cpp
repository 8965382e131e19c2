/*
 * Runs the account-list request. TwPostAccountRequest posts a form body with libcurl to the
 * account host named in the settings and collects the reply. refreshAccountData turns that reply
 * into a status together with the user record and the hosting-account list. The reply must pass
 * isValidAccountList before either member is filled, so a reply that fails leaves both null.
 */
#include "TwAccountListRequest.h"

#include "TwAccountRequests.h"
#include "TwAppSettings.h"
#include "TwJsonValues.h"
#include "TwTraceLog.h"

#include <curl/curl.h>

#include <memory>

namespace {

// libcurl write callback: it appends each chunk to the std::string given as CURLOPT_WRITEDATA and
// returns the full byte count, because any other value makes libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

std::string trimmedHost(wxString host) {
    while (host.EndsWith("/")) host.RemoveLast();
    return std::string(host.utf8_str());
}

}  // namespace

bool TwPostAccountRequest(const std::string& path, const std::string& body, const std::string& authorization,
                          long timeoutSeconds, std::string& reply, std::string& error) {
    TwAppSettings* settings = TwAppSettings::sharedInstance();
    const std::string url = trimmedHost(settings->get(TwAppSettings::kServiceAccountHostURL)) + path;
    // unique_ptr frees the handle, and later the header list, on every return path, including the
    // error returns.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        error = "cannot start a network request";
        return false;
    }
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, ("Authorization: " + authorization).c_str());
    headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    // An empty Expect header stops libcurl from sending "Expect: 100-continue" and waiting for the
    // server's go-ahead before it sends the body.
    headers = curl_slist_append(headers, "Expect:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, &curl_slist_free_all);
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // Cleared so that a failed transfer never leaves bytes of an earlier reply.
    reply.clear();
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // libcurl does not copy POSTFIELDS, so body must outlive curl_easy_perform, which it does as a
    // parameter of this call. The explicit size means the body's length is taken from the string
    // rather than found by searching for a terminating zero byte.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, "Tarnwick-Agent/1.0");
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its time-outs, which matters when requests run off the
    // main thread.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    // The connect phase gets at most 15 seconds. A 30-second time-out gives 15 seconds to connect
    // and 30 overall; a 10-second one gives 10 for both.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 15L));
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, timeoutSeconds);
    // The credentials are for this host only: no redirects.
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    const wxString caFile = settings->get(TwAppSettings::kCaFile);
    if (!caFile.empty()) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, static_cast<const char*>(caFile.utf8_str()));
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        // The error buffer holds libcurl's detailed message when it wrote one; otherwise the
        // generic text for the result code is used.
        error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        return false;
    }
    return true;
}

wxString TwAccountListRequest::refreshAccountData(const wxString& username, const wxString& password) {
    // Results of a previous call are cleared first, so after any failure the getters return null
    // values.
    m_userAccount = Json::Value();
    m_skybinAccounts = Json::Value();
    m_error.clear();
    const TwAccountRequest request =
        TwAccountRequests::AccountList(std::string(username.utf8_str()), std::string(password.utf8_str()));
    std::string reply, error;
    if (!TwPostAccountRequest(request.path, request.body, request.authorization, m_timeoutSeconds, reply, error)) {
        m_error = wxString::FromUTF8(error);
        TS_LOG(TS_WARNING, "Account list request failed: " + m_error);
        return "unreachable";
    }
    Json::Value response;
    // When the status is not success, a reply that parses and has a "response" member counts as a
    // refused login, and anything else counts as unreadable.
    if (!TwAccountRequests::ReadReply(reply, response)) {
        Json::Value document;
        if (!TwJson::Parse(reply, document) || !TwJson::Member(document, "response")) {
            m_error = "The service sent a reply that cannot be read.";
            return "error";
        }
        m_error = "The service refused the login.";
        return "refused";
    }
    // Validation comes before storing, so a malformed list never replaces data. m_userAccount
    // stays null when the reply has no user account.
    if (!isValidAccountList(response)) {
        m_error = "The service sent account data that cannot be read; nothing was changed.";
        TS_LOG(TS_WARNING, "Account list reply does not validate.");
        return "error";
    }
    if (const Json::Value* user = TwJson::Member(response, "user_account")) m_userAccount = *user;
    // isValidAccountList has already required this member to be an array, so it is present here.
    m_skybinAccounts = *TwJson::Member(response, "skybin_accounts");
    return "success";
}

// Rejects the whole list at the first bad entry. An id passes only as non-empty digits: "42"
// passes, while "-3" and "" fail. A floating-point JSON value fails whatever its text.
bool TwAccountListRequest::isValidAccountList(const Json::Value& response) {
    const Json::Value* user = TwJson::Member(response, "user_account");
    if (user && !user->isObject()) return false;
    const Json::Value* accounts = TwJson::Member(response, "skybin_accounts");
    if (!accounts || !accounts->isArray()) return false;
    for (const Json::Value& account : *accounts) {
        const Json::Value* id = TwJson::Member(account, "id");
        if (!id || !TwJson::Member(account, "site_url") || !TwJson::Member(account, "site_url")->isString()) {
            return false;
        }
        const std::string text = TwJson::ToText(*id);
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (id->type() == Json::realValue || !digits) return false;
    }
    return true;
}
