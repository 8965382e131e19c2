/*
 * Holds one hosting account's profile, storage figures and ordered list of post locations, and
 * converts the account to and from a plist dictionary. Lookups over m_postLocations use one of two
 * index spaces: position in the whole list, or position counted among site-activated entries only,
 * so the two differ whenever a location is inactive. On save the password is encrypted with
 * accountstats as the key. On load, a stored password that cannot be decrypted is kept verbatim in
 * m_undecryptedPassword and written back unchanged until a new password is set. Post locations are
 * stored as sub-dictionaries keyed by uid, beside the account's scalar fields.
 */
#include "TwHostingAccount.h"
#include "TwText.h"

#include "TwAppSettings.h"
#include "TwPasswordCipher.h"

#include <wx/log.h>

namespace {
const wxString kNotFound = "Stream not found";

}  // namespace

// The key is read from the settings once, when the object is built, and deserialization never
// changes it, so the same key serves both decrypting on load and encrypting on save.
TwHostingAccount::TwHostingAccount() : accountstats(TwAppSettings::sharedInstance()->passwordKey()) {}

std::vector<TwPostLocation> TwHostingAccount::getActiveSitePostLocations() const {
    std::vector<TwPostLocation> active;
    for (const auto& location : m_postLocations) {
        if (location.siteActivated) active.push_back(location);
    }
    return active;
}

const TwPostLocation* TwHostingAccount::getActivePostLocationByIndex(long index) const {
    long i = 0;
    for (const auto& location : m_postLocations) {
        if (!location.siteActivated) continue;
        // i counts only activated entries: with [A active, B inactive, C active], index 1 returns
        // C. A negative index never matches, so the result is nullptr.
        if (i++ == index) return &location;
    }
    return nullptr;
}

long TwHostingAccount::getActivePostLocationIndexByUID(long uid) const {
    // The numeric uid is compared as decimal text, so a stored uid "007" never matches 7.
    const wxString text = wxString::Format("%ld", uid);
    long i = 0;
    for (const auto& location : m_postLocations) {
        if (!location.siteActivated) continue;
        if (location.uid == text) return i;
        ++i;
    }
    return -1;
}

long TwHostingAccount::getActivePostLocationUIDByIndex(long index) const {
    const TwPostLocation* location = getActivePostLocationByIndex(index);
    long uid = 0;
    // 0 stands both for no location at that active index and for a uid whose text does not parse
    // as a long.
    return location && location->uid.ToLong(&uid) ? uid : 0;
}

const TwPostLocation* TwHostingAccount::getPostLocationByIndex(long index) const {
    // The index here counts every location, inactive ones included, unlike the active-only lookups
    // above.
    if (index < 0 || static_cast<std::size_t>(index) >= m_postLocations.size()) return nullptr;
    return &m_postLocations[static_cast<std::size_t>(index)];
}

const TwPostLocation* TwHostingAccount::getPostLocation(const wxString& uid) const {
    for (const auto& location : m_postLocations) {
        if (location.uid == uid) return &location;
    }
    return nullptr;
}

wxString TwHostingAccount::getPostLocationNameByIndex(long index) const {
    const TwPostLocation* location = getPostLocationByIndex(index);
    return location ? location->friendlyName : kNotFound;
}

wxString TwHostingAccount::getPostLocationNameByUID(const wxString& uid) const {
    const TwPostLocation* location = getPostLocation(uid);
    return location ? location->friendlyName : kNotFound;
}

wxString TwHostingAccount::getPostLocationUIDByIndex(long index) const {
    const TwPostLocation* location = getPostLocationByIndex(index);
    return location ? location->uid : wxString();
}

long TwHostingAccount::getPostLocationIndexByUID(const wxString& uid) const {
    for (std::size_t i = 0; i < m_postLocations.size(); ++i) {
        if (m_postLocations[i].uid == uid) return static_cast<long>(i);
    }
    return -1;
}

bool TwHostingAccount::hasPostLocation(const wxString& uid) const { return getPostLocation(uid) != nullptr; }

bool TwHostingAccount::addPostLocation(const TwPostLocation& location) {
    // Locations are unique by uid: the first one added wins and a later duplicate is rejected with
    // false.
    if (hasPostLocation(location.uid)) return false;
    m_postLocations.push_back(location);
    return true;
}

void TwHostingAccount::addPostLocationsFromSkybinDictionary(const Json::Value& skybinAccounts) {
    // The list is cleared before the type check, so a reply that is not an array leaves the
    // account with no locations. Elements that deserialize without a uid are dropped.
    deleteAllPostLocations();
    if (!skybinAccounts.isArray()) return;
    for (const Json::Value& element : skybinAccounts) {
        TwPostLocation location;
        location.deserializeFromSkybinDictionary(element);
        if (!location.uid.empty()) addPostLocation(location);
    }
}

TwPlistValue TwHostingAccount::getSerializedDictionary(bool withPassword) const {
    TwPlistValue d = TwPlistValue::dictionary();
    if (!username.empty()) d.set("username", username);
    // With withPassword false no password key is written at all, not even the undecrypted text.
    if (!withPassword) {
        // kept elsewhere
    } else if (!password.empty()) {
        const std::string cipher = TwPasswordCipher::encrypt(TwUtf8(password), TwUtf8(accountstats));
        // If encryption yields nothing, the entry carries no password key.
        if (!cipher.empty()) d.set("password", TwPlistValue::string(cipher));
    } else if (!m_undecryptedPassword.empty()) {
        // Reached only when there is no clear password: an unreadable stored value is written back
        // as it was read, so it survives saves until the user enters the password again.
        d.set("password", TwPlistValue::string(m_undecryptedPassword));
    }
    if (!firstName.empty()) d.set("firstName", firstName);
    if (!lastName.empty()) d.set("lastName", lastName);
    // The storage figures are always written, zeros included.
    d.set("storage_limit", TwPlistValue::integer(storageLimit));
    d.set("storage_available", TwPlistValue::integer(storageAvailable));
    d.set("storage_used", TwPlistValue::integer(storageUsed));
    for (const auto& location : m_postLocations) {
        if (!location.uid.empty()) d.set(TwUtf8(location.uid), location.getSerializedDictionary());
    }
    return d;
}

void TwHostingAccount::deserializeFromDictionary(const TwPlistValue& d) {
    username = d.get("username").asWxString();
    firstName = d.get("firstName").asWxString();
    lastName = d.get("lastName").asWxString();
    // A missing or non-integer value keeps the figure already held, which is the member default on
    // a fresh object.
    storageLimit = d.get("storage_limit").asInteger(storageLimit);
    storageAvailable = d.get("storage_available").asInteger(storageAvailable);
    storageUsed = d.get("storage_used").asInteger(storageUsed);
    // Reset before reading, so a reused object does not keep an earlier password or flag.
    password.clear();
    m_undecryptedPassword.clear();
    m_passwordFromFile = false;
    const std::string stored = d.get("password").asString();
    if (!stored.empty()) {
        if (auto plain = TwPasswordCipher::decrypt(stored, TwUtf8(accountstats))) {
            password = wxString::FromUTF8(*plain);
            m_passwordFromFile = true;
        } else {
            m_undecryptedPassword = stored;
            wxLogWarning("The stored password of %s cannot be read; it needs the password again", username);
        }
    }
    // Every dictionary-valued entry is taken as a post location; scalar fields such as username
    // fail the isDictionary test. Existing locations are not cleared first, so incoming ones with
    // an already-held uid are ignored by addPostLocation.
    for (const auto& [key, value] : d.entries()) {
        if (!value.isDictionary()) continue;
        TwPostLocation location;
        location.deserializeFromDictionary(value);
        // A location whose own dictionary has no uid takes the key it was stored under.
        if (location.uid.empty()) location.uid = wxString::FromUTF8(key);
        addPostLocation(location);
    }
}

wxString TwHostingAccount::getAsString() const {
    wxString text = wxString::Format("ACCOUNT:\n username: %s\n password: %s\n firstName: %s\n lastName: %s\n", username,
                                     wxString('*', password.length()), firstName, lastName);
    for (const auto& location : m_postLocations) text += location.getAsString();
    return text;
}
