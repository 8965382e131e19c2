// The hosting accounts of the user-information reply and the account the
// client works in. A remote path may name its account by a first component
// that is the account's slug.
#pragma once

#include "TwHostingConfig.h"

#include <wx/string.h>

#include <map>

class TwHostingAccounts {
public:
    std::map<int, TwHostingAccountData>& All() { return m_accounts; }
    bool Has(int id) const { return m_accounts.count(id) != 0; }
    void Clear() { m_accounts.clear(); }

    // -1 while none is chosen.
    int Current() const { return m_current; }
    void ForgetCurrent() { m_current = -1; }

    // Takes a leading "/<slug>" off `path` (choosing that account when
    // `account` is negative) and makes `account` the current one. Gives its
    // API address; 0 or a negative TwHostingError.
    int Choose(int& account, wxString& path, wxString& apiUrl);

private:
    std::map<int, TwHostingAccountData> m_accounts;
    int m_current = -1;
};
