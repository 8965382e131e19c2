// Account passwords in the desktop keyring (the Secret Service through
// libsecret): one item per account, found by the service's address and the
// e-mail. Used only where a Secret Service is already running on the
// session bus; nothing is started for it.
#pragma once

#include <wx/string.h>

#include <optional>
#include <string>

namespace TwPasswordStore {

// Whether a Secret Service runs; asked once per process.
bool usesKeyring();

bool save(const wxString& service, const wxString& email, const wxString& password, std::string* error = nullptr);
// None when there is no item (or the keyring cannot be read).
std::optional<wxString> load(const wxString& service, const wxString& email);
bool remove(const wxString& service, const wxString& email);

}  // namespace TwPasswordStore
