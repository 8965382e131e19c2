// The account-list request of the account module: a synchronous POST to the
// service's account host that returns the user's names and hosting accounts.
// It blocks the calling thread until the service answers or the time-out.
#pragma once

#include <json/value.h>
#include <wx/string.h>

#include <string>

class TwAccountListRequest {
public:
    // "success" when the reply's status is "success"; "unreachable" when no
    // reply arrived, "refused" when the service refused the login, "error"
    // for a reply that cannot be used (errorText() then says why).
    wxString refreshAccountData(const wxString& username, const wxString& password);

    const Json::Value& getAccountDict() const { return m_userAccount; }
    const Json::Value& getStreamsDict() const { return m_skybinAccounts; }
    const wxString& errorText() const { return m_error; }

    void setTimeoutSeconds(long seconds) { m_timeoutSeconds = seconds; }

    // Whether an account-list response can be stored as a whole: the user
    // account an object (or absent), the hosting accounts an array of
    // objects each with an integer id (or a text of digits) and a text
    // site address. A reply that fails here never replaces stored data.
    static bool isValidAccountList(const Json::Value& response);

private:
    Json::Value m_userAccount;
    Json::Value m_skybinAccounts;
    wxString m_error;
    long m_timeoutSeconds = 30;
};

// Sends one account-module request to the account host of the settings.
// Returns false with an error text when no reply arrived.
bool TwPostAccountRequest(const std::string& path, const std::string& body, const std::string& authorization,
                          long timeoutSeconds, std::string& reply, std::string& error);
