// The remembered server logins as the publishing flow and the hosting
// settings sheet use them; the window gives the real ones, tests their own.
#pragma once

#include "TwServerLogin.h"

#include <optional>

class TwServerLoginStore {
public:
    virtual ~TwServerLoginStore() = default;
    // The login of the address's server and user, with its password.
    virtual std::optional<TwServerLogin> find(const TwServerAddress& address) const = 0;
    // Adds or replaces the login of its server and user.
    virtual bool remember(const TwServerLogin& login, wxString* error) = 0;
    // Else passwords are stored encrypted in the data folder.
    virtual bool passwordsInKeyring() const = 0;
};
