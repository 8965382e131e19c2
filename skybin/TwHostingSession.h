// Where the client's messages go and as whom: the user's credentials, the
// service's base address, the address messages are sent to now (the base or
// the chosen account's API address), the transfer options of the
// authentication method and the action paths the service sent.
#pragma once

#include "TwHostingUrls.h"

#include <wx/string.h>

class TwTransferJob;

class TwHostingSession {
public:
    // Both are trimmed.
    void SetUser(const wxString& user, const wxString& password);
    const wxString& User() const { return m_user; }
    bool HasUser() const { return !m_user.empty(); }

    // "digest", "basic" or empty; takes effect with the next base address.
    void SetAuthMethod(const wxString& method) { m_authMethod = method; }
    void SetBaseUrl(const wxString& url);
    const wxString& TransferOptions() const { return m_transferOptions; }

    // Messages go to the base address, or to an account's API address.
    void UseBaseUrl();
    void UseAccountUrl(const wxString& apiUrl);
    const wxString& Url() const { return m_url; }

    // The credentials go to the service's own origin only, never into an
    // address.
    void ApplyCredentials(TwTransferJob& job) const;

    TwActionMap& Actions() { return m_actions; }
    const TwActionMap& Actions() const { return m_actions; }

private:
    wxString m_user;
    wxString m_password;
    wxString m_authMethod;
    wxString m_baseUrl;
    wxString m_url;
    wxString m_transferOptions;
    TwActionMap m_actions;
};
