// A hosting-service login the application remembers: the user's names,
// storage figures and post locations, and the password (encrypted in the
// store under the password key setting).
#pragma once

#include "TwPlist.h"
#include "TwPostLocation.h"

#include <json/value.h>
#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class TwHostingAccount {
public:
    TwHostingAccount();

    wxString accountstats;  // the key for the stored password
    wxString username;
    wxString password;      // in clear while in memory only
    wxString firstName;
    wxString lastName;
    std::int64_t storageAvailable = 524288000;
    std::int64_t storageLimit = 524288000;
    std::int64_t storageUsed = 0;

    // The stored password could not be decrypted (the key changed): the user
    // must enter it again. The stored text is kept until then.
    bool needsPassword() const { return m_undecryptedPassword.size() > 0; }

    const std::vector<TwPostLocation>& getPostLocations() const { return m_postLocations; }
    std::vector<TwPostLocation> getActiveSitePostLocations() const;
    const TwPostLocation* getActivePostLocationByIndex(long index) const;
    long getActivePostLocationIndexByUID(long uid) const;
    long getActivePostLocationUIDByIndex(long index) const;
    wxString getPostLocationNameByIndex(long index) const;
    wxString getPostLocationNameByUID(const wxString& uid) const;
    wxString getPostLocationUIDByIndex(long index) const;
    long getPostLocationIndexByUID(const wxString& uid) const;
    const TwPostLocation* getPostLocation(const wxString& uid) const;
    const TwPostLocation* getPostLocationByIndex(long index) const;
    bool addPostLocation(const TwPostLocation& location);
    bool hasPostLocation(const wxString& uid) const;
    void deleteAllPostLocations() { m_postLocations.clear(); }
    void addPostLocationsFromSkybinDictionary(const Json::Value& skybinAccounts);

    // Without the password when it is kept elsewhere (the desktop keyring).
    TwPlistValue getSerializedDictionary(bool withPassword = true) const;
    // The password came from accounts.xml (not from the keyring).
    bool passwordFromFile() const { return m_passwordFromFile; }
    void deserializeFromDictionary(const TwPlistValue& dictionary);
    wxString getAsString() const;  // password shown as asterisks

private:
    std::vector<TwPostLocation> m_postLocations;
    std::string m_undecryptedPassword;
    bool m_passwordFromFile = false;
};
