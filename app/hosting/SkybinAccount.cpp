/*
 * Holds one hosting account: its user details, storage figures and a list of post locations with
 * unique uids, each of which may be activated for the site. Lookups by index come in two kinds,
 * over all locations and over activated ones only, both counted in list order; when nothing
 * matches they return null, -1, 0, an empty uid or the not-found name. The account saves to and
 * loads from a plist dictionary, with the password encrypted under accountstats, and reloads its
 * locations from a JSON array.
 */
#include "SkybinAccount.h"

#include "AppSettings.h"
#include "SkybinPasswordCipher.h"

#include <wx/log.h>

namespace {
const wxString kNotFound = "Stream not found";

std::string utf8(const wxString& text) { return std::string(text.utf8_str()); }
}  // namespace

// accountstats is set once from the app settings and is the key for both encrypting and decrypting
// the password.
SkybinAccount::SkybinAccount() : accountstats(AppSettings::sharedInstance()->passwordKey()) {}

std::vector<SkybinPostLocation> SkybinAccount::getActiveSitePostLocations() const {
    std::vector<SkybinPostLocation> active;
    for (const auto& location : m_postLocations) {
        if (location.siteActivated) active.push_back(location);
    }
    return active;
}

const SkybinPostLocation* SkybinAccount::getActivePostLocationByIndex(long index) const {
    long i = 0;
    for (const auto& location : m_postLocations) {
        // i counts only activated locations, so index 0 is the first activated one wherever it
        // sits in the list.
        if (!location.siteActivated) continue;
        if (i++ == index) return &location;
    }
    return nullptr;
}

long SkybinAccount::getActivePostLocationIndexByUID(long uid) const {
    // Stored uids are text, so the number is formatted as decimal text and compared as text; a uid
    // stored as "07" does not match 7.
    const wxString text = wxString::Format("%ld", uid);
    long i = 0;
    for (const auto& location : m_postLocations) {
        if (!location.siteActivated) continue;
        if (location.uid == text) return i;
        ++i;
    }
    return -1;
}

long SkybinAccount::getActivePostLocationUIDByIndex(long index) const {
    const SkybinPostLocation* location = getActivePostLocationByIndex(index);
    long uid = 0;
    // 0 stands both for an index with no location and for a uid that is not a number.
    return location && location->uid.ToLong(&uid) ? uid : 0;
}

const SkybinPostLocation* SkybinAccount::getPostLocationByIndex(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_postLocations.size()) return nullptr;
    return &m_postLocations[static_cast<std::size_t>(index)];
}

const SkybinPostLocation* SkybinAccount::getPostLocation(const wxString& uid) const {
    for (const auto& location : m_postLocations) {
        if (location.uid == uid) return &location;
    }
    return nullptr;
}

wxString SkybinAccount::getPostLocationNameByIndex(long index) const {
    const SkybinPostLocation* location = getPostLocationByIndex(index);
    return location ? location->friendlyName : kNotFound;
}

wxString SkybinAccount::getPostLocationNameByUID(const wxString& uid) const {
    const SkybinPostLocation* location = getPostLocation(uid);
    return location ? location->friendlyName : kNotFound;
}

wxString SkybinAccount::getPostLocationUIDByIndex(long index) const {
    const SkybinPostLocation* location = getPostLocationByIndex(index);
    return location ? location->uid : wxString();
}

long SkybinAccount::getPostLocationIndexByUID(const wxString& uid) const {
    for (std::size_t i = 0; i < m_postLocations.size(); ++i) {
        if (m_postLocations[i].uid == uid) return static_cast<long>(i);
    }
    return -1;
}

bool SkybinAccount::hasPostLocation(const wxString& uid) const { return getPostLocation(uid) != nullptr; }

bool SkybinAccount::addPostLocation(const SkybinPostLocation& location) {
    // A second location with the same uid is refused and the first one stays.
    if (hasPostLocation(location.uid)) return false;
    m_postLocations.push_back(location);
    return true;
}

void SkybinAccount::addPostLocationsFromSkybinDictionary(const Json::Value& skybinAccounts) {
    // deleteAllPostLocations runs before the array check, so input that is not an array still
    // leaves the account without its previous locations; entries with no uid are skipped.
    deleteAllPostLocations();
    if (!skybinAccounts.isArray()) return;
    for (const Json::Value& element : skybinAccounts) {
        SkybinPostLocation location;
        location.deserializeFromSkybinDictionary(element);
        if (!location.uid.empty()) addPostLocation(location);
    }
}

TwPlistValue SkybinAccount::getSerializedDictionary(bool withPassword) const {
    TwPlistValue d = TwPlistValue::dictionary();
    if (!username.empty()) d.set("username", username);
    // Without withPassword no password key is written; with it, the password is encrypted, or else
    // a stored text that could not be decrypted is written back as it was, so a save does not lose
    // it.
    if (!withPassword) {
        // kept elsewhere
    } else if (!password.empty()) {
        const std::string cipher = SkybinPasswordCipher::encrypt(utf8(password), utf8(accountstats));
        // An empty cipher result leaves the key out.
        if (!cipher.empty()) d.set("password", TwPlistValue::string(cipher));
    } else if (!m_undecryptedPassword.empty()) {
        d.set("password", TwPlistValue::string(m_undecryptedPassword));
    }
    if (!firstName.empty()) d.set("firstName", firstName);
    if (!lastName.empty()) d.set("lastName", lastName);
    d.set("storage_limit", TwPlistValue::integer(storageLimit));
    d.set("storage_available", TwPlistValue::integer(storageAvailable));
    d.set("storage_used", TwPlistValue::integer(storageUsed));
    for (const auto& location : m_postLocations) {
        // Each location is saved under its uid as key, beside the account's own keys;
        // deserializeFromDictionary finds them again as the dictionary values.
        if (!location.uid.empty()) d.set(utf8(location.uid), location.getSerializedDictionary());
    }
    return d;
}

void SkybinAccount::deserializeFromDictionary(const TwPlistValue& d) {
    username = d.get("username").asWxString();
    firstName = d.get("firstName").asWxString();
    lastName = d.get("lastName").asWxString();
    // A missing storage figure keeps the current value as the fallback.
    storageLimit = d.get("storage_limit").asInteger(storageLimit);
    storageAvailable = d.get("storage_available").asInteger(storageAvailable);
    storageUsed = d.get("storage_used").asInteger(storageUsed);
    // Password state is cleared before decoding, so an account loaded without a password keeps
    // none from before.
    password.clear();
    m_undecryptedPassword.clear();
    m_passwordFromFile = false;
    const std::string stored = d.get("password").asString();
    if (!stored.empty()) {
        if (auto plain = SkybinPasswordCipher::decrypt(stored, utf8(accountstats))) {
            password = wxString::FromUTF8(*plain);
            m_passwordFromFile = true;
        } else {
            m_undecryptedPassword = stored;
            wxLogWarning("The stored password of %s cannot be read; it needs the password again", username);
        }
    }
    // Every dictionary value is taken as a location; one without its own uid takes its key, and
    // duplicates are dropped by addPostLocation.
    for (const auto& [key, value] : d.entries()) {
        if (!value.isDictionary()) continue;
        SkybinPostLocation location;
        location.deserializeFromDictionary(value);
        if (location.uid.empty()) location.uid = wxString::FromUTF8(key);
        addPostLocation(location);
    }
}

wxString SkybinAccount::getAsString() const {
    wxString text = wxString::Format("ACCOUNT:\n username: %s\n password: %s\n firstName: %s\n lastName: %s\n", username,
                                     wxString('*', password.length()), firstName, lastName);
    for (const auto& location : m_postLocations) text += location.getAsString();
    return text;
}
