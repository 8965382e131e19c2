/*
 * Picks the account a remote operation works in. A leading path component that equals an account's
 * slug is stripped from the path, and it picks that account when none was given. The account must
 * then exist, not be suspended, and have a web API address before it becomes current.
 */
#include "TwHostingAccounts.h"

#include "TwHostingTypes.h"
#include "TwUrlOrigin.h"

int TwHostingAccounts::Choose(int& account, wxString& path, wxString& apiUrl) {
    if (path.StartsWith("/")) {
        const wxString rest = path.Mid(1);
        const wxString first = rest.BeforeFirst('/');
        for (const auto& [id, data] : m_accounts) {
            if (first.empty() || std::string(first.utf8_str()) != data.slug) continue;
            // For example, "/blog/a/b" with slug "blog" becomes "/a/b", and "/blog" alone becomes
            // "/".
            path = rest.Contains("/") ? "/" + rest.AfterFirst('/') : wxString("/");
            if (account < 0) account = id;
            break;
        }
    }
    if (path.empty()) path = "/";
    const auto found = m_accounts.find(account);
    if (found == m_accounts.end()) return HOSTING_ERR_NO_VALID_ACCOUNT;
    if (found->second.status == "suspended") return HOSTING_ERR_SUSPENDED;
    apiUrl = wxString::FromUTF8(found->second.apiUrl);
    if (!TwIsWebUrl(apiUrl)) return HOSTING_ERR_NO_VALID_ACCOUNT;
    m_current = account;
    return 0;
}
