// Remembered server logins kept in memory, for the tests of the hosting
// settings sheet and the publishing flow's binding.
#pragma once

#include "TwServerLoginStore.h"

#include <vector>

class ScriptedLogins : public TwServerLoginStore {
public:
    std::optional<TwServerLogin> find(const TwServerAddress& address) const override {
        for (const TwServerLogin& login : kept)
            if (login.address.origin() == address.origin() && login.address.user == address.user) return login;
        return std::nullopt;
    }
    bool remember(const TwServerLogin& login, wxString* error) override {
        if (!refusal.empty()) {
            *error = refusal;
            return false;
        }
        std::erase_if(kept, [&](const TwServerLogin& known) {
            return known.address.origin() == login.address.origin() && known.address.user == login.address.user;
        });
        kept.push_back(login);
        return true;
    }
    bool passwordsInKeyring() const override { return false; }
    std::vector<TwServerLogin> kept;
    wxString refusal;
};
