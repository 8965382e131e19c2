/*
 * Holds who the session acts as and where its messages go. Credentials never enter a built
 * address; ApplyCredentials attaches them to each matching job instead.
 */
#include "TwHostingSession.h"

#include "TwTransferJob.h"
#include "TwUrlOrigin.h"

void TwHostingSession::SetUser(const wxString& user, const wxString& password) {
    m_user = user;
    m_user.Trim(true).Trim(false);
    m_password = password;
    m_password.Trim(true).Trim(false);
    // Once a base address is known, a new user sends messages to the base address again.
    if (!m_baseUrl.empty()) UseBaseUrl();
}

void TwHostingSession::SetBaseUrl(const wxString& url) {
    m_baseUrl = url;
    m_transferOptions = "--head";
    if (m_authMethod == "digest") m_transferOptions += " --digest";
    else if (m_authMethod == "basic") m_transferOptions += " --basic";
}

void TwHostingSession::UseBaseUrl() { m_url = TwBuildHostingUrl(m_baseUrl, "", false, wxString(), wxString()); }

void TwHostingSession::UseAccountUrl(const wxString& apiUrl) {
    m_url = TwBuildHostingUrl(apiUrl, wxString(), false, wxString(), wxString());
}

void TwHostingSession::ApplyCredentials(TwTransferJob& job) const {
    // Jobs for other origins, or sessions without a user, get no credentials.
    if (m_user.empty() || !TwSameOrigin(job.remoteUrl, m_baseUrl)) return;
    job.credentials = m_user + ":" + m_password;
}
