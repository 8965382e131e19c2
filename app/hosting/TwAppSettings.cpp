/*
 * Holds the application settings as name-to-text pairs loaded from settings.xml in the data
 * folder. One shared instance is guarded by g_instanceLock, and each instance's data by a
 * recursive mutex. Loading reads every scalar entry of the file and, when the file has no password
 * key, makes and saves a random one. get falls back first to addresses derived from the API base
 * address, then to the defaults in knownProperties. set checks numeric ranges, skips unchanged
 * values and saves after each change except during loading.
 */
#include "TwAppSettings.h"

#include "TwDataFolder.h"
#include "TwPlist.h"
#include "TwUrlOrigin.h"

#include <openssl/rand.h>
#include <wx/log.h>

#include <memory>

namespace {

std::mutex g_instanceLock;
std::unique_ptr<TwAppSettings> g_instance;

// A fresh 30-character key for stored passwords, made once per data folder.
wxString newPasswordKey() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[30];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        wxLogError("Cannot make a key for stored passwords: no random numbers");
        // An empty key tells load to leave the setting unset, so a later load tries again.
        return wxString();
    }
    std::string key;
    // Each of the 30 random bytes picks a character by its remainder modulo the 62-character
    // alphabet: a byte of 200 gives 200 % 62 = 14, the letter O.
    for (unsigned char b : bytes) key.push_back(alphabet[b % (sizeof alphabet - 1)]);
    return wxString::FromUTF8(key);
}

// "scheme://host[:port]" of a web address, its port left out where it is
// the scheme's own; empty for anything else.
wxString serviceHostOf(const wxString& url) {
    wxString origin = TwOriginOf(url);
    if (origin.StartsWith("http://") && origin.EndsWith(":80")) origin.RemoveLast(3);
    if (origin.StartsWith("https://") && origin.EndsWith(":443")) origin.RemoveLast(4);
    return origin;
}

}  // namespace

// Built once, on the first call. The order here is the display order, and the second text of each
// pair is the default that get falls back to last.
const std::vector<std::pair<std::string, std::string>>& TwAppSettings::knownProperties() {
    static const std::vector<std::pair<std::string, std::string>> properties = {
        {kDefaultAccount, ""},
        {kDefaultSlug, "0"},
        {kServiceAPIBaseURL, "http://127.0.0.1:8787/api/skybin/"},
        {kServiceAccountHostURL, "http://127.0.0.1:8787"},
        {kServiceLoginURL, "http://127.0.0.1:8787/skybin/login"},
        {kServiceDashboardURL, "http://127.0.0.1:8787/skybin/dashboard"},
        {kServicePlansURL, "http://127.0.0.1:8787/skybin/plans"},
        // Empty: generated pages use the jQuery copy inside the site.
        {kScriptLibraryURL, ""},
        {kCaFile, ""},
        {kPasswordKey, ""},
        {kUploadConnections, "4"},
        {kUploadJobPause, "0"},
        {kObjectStoreConnections, "8"},
    };
    return properties;
}

bool TwAppSettings::isKnownProperty(const std::string& name) {
    for (const auto& [key, value] : knownProperties()) {
        if (key == name) return true;
    }
    return false;
}

namespace {

// Inclusive bounds for a numeric property, checked by isValidValue and by the typed getters.
struct NumberRange {
    const char* name;
    long low;
    long high;
};
constexpr NumberRange kNumberRanges[] = {
    {TwAppSettings::kUploadConnections, 1, 8},
    {TwAppSettings::kUploadJobPause, 0, 10000},
    {TwAppSettings::kObjectStoreConnections, 1, 32},
};

const NumberRange* rangeOf(const std::string& name) {
    for (const NumberRange& range : kNumberRanges)
        if (name == range.name) return &range;
    return nullptr;
}

// False when the text is not a whole number or lies outside low to high.
bool inRange(const NumberRange& range, const wxString& value, long& number) {
    return value.ToLong(&number) && number >= range.low && number <= range.high;
}

}  // namespace

bool TwAppSettings::isValidValue(const std::string& name, const wxString& value, std::string* why) {
    const NumberRange* range = rangeOf(name);
    long number = 0;
    // A property without a range accepts any text. Setting "uploadConnections" to "9" fails, with
    // why reading "uploadConnections must be a whole number from 1 to 8".
    if (!range || inRange(*range, value, number)) return true;
    if (why) *why = name + " must be a whole number from " + std::to_string(range->low) + " to " + std::to_string(range->high);
    return false;
}

// Creates the instance, and so runs the first load, under the lock, so callers racing on first use
// share one instance.
TwAppSettings* TwAppSettings::sharedInstance() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    if (!g_instance) g_instance.reset(new TwAppSettings());
    return g_instance.get();
}

void TwAppSettings::reloadSharedInstance() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    if (!g_instance) {
        g_instance.reset(new TwAppSettings());
        return;
    }
    // The existing object is reloaded in place, so pointers already handed out keep pointing at
    // it.
    g_instance->load();
}

TwAppSettings::TwAppSettings() { load(); }

void TwAppSettings::load() {
    // The mutex is recursive because load calls openXMLFile, get and saveXMLFile, and each of them
    // locks m_lock again on the same thread.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // While this is set, set() stores values without saving them.
    m_loadingOnInit = true;
    // Values from an earlier load are dropped, so settings absent from the file fall back to their
    // defaults.
    m_values.clear();
    m_saveFileURL = (TwDataFolder::getApplicationSupportDirectoryAsURL() / "settings.xml").string();
    openXMLFile();
    // A key is made only when none is stored; an existing key is never replaced.
    if (get(kPasswordKey).empty()) {
        const wxString key = newPasswordKey();
        if (!key.empty()) {
            m_values[kPasswordKey] = key;
            saveXMLFile();
        }
    }
    m_loadingOnInit = false;
}

bool TwAppSettings::openXMLFile() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::string error;
    auto root = TwPlistReadFile(m_saveFileURL, &error);
    // A missing or unreadable file leaves m_values empty, and every get then reads a default.
    if (!root) return false;
    if (!root->isDictionary()) {
        wxLogWarning("Ignoring %s: it does not hold a dictionary", wxString::FromUTF8(m_saveFileURL));
        return false;
    }
    m_isOpeningFile = true;
    for (const auto& [key, value] : root->entries()) {
        // Only scalar values are kept, as text; arrays, dictionaries and empty values in the file
        // are skipped.
        if (!value.isNone() && !value.isArray() && !value.isDictionary()) m_values[key] = value.asWxString();
    }
    m_isOpeningFile = false;
    return true;
}

bool TwAppSettings::saveXMLFile(std::string* error) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    TwPlistValue root = TwPlistValue::dictionary();
    for (const auto& [key, value] : m_values) root.set(key, value);
    const TwWriteResult written = TwPlistWriteFile(m_saveFileURL, root, 0600);
    if (!written) {
        wxLogError("Error Saving File: %s", wxString::FromUTF8(written.error));
        if (error) *error = written.error;
    }
    return written.ok;
}

bool TwAppSettings::has(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_values.count(name) > 0;
}

wxString TwAppSettings::get(const std::string& name) const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto it = m_values.find(name);
    // A stored value wins, even when it is empty.
    if (it != m_values.end()) return it->second;
    // The service's other addresses go with the API's unless set apart.
    static const std::map<std::string, const char*> onServiceHost = {
        {kServiceAccountHostURL, ""},
        {kServiceLoginURL, "/skybin/login"},
        {kServiceDashboardURL, "/skybin/dashboard"},
        {kServicePlansURL, "/skybin/plans"},
    };
    if (const auto derived = onServiceHost.find(name); derived != onServiceHost.end()) {
        const wxString host = serviceHostOf(get(kServiceAPIBaseURL));
        // When the base address has no usable origin, the fixed default in knownProperties is used
        // instead.
        if (!host.empty()) return host + derived->second;
    }
    for (const auto& [key, value] : knownProperties()) {
        if (key == name) return wxString::FromUTF8(value);
    }
    // An unknown name with no stored value reads as empty.
    return wxString();
}

bool TwAppSettings::set(const std::string& name, const wxString& value, std::string* error) {
    // Validation runs before the lock is taken; an invalid value keeps the old one and fills
    // error.
    if (!isValidValue(name, value, error)) return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    const auto it = m_values.find(name);
    // Setting the same text again neither saves nor fails.
    if (it != m_values.end() && it->second == value) return true;
    m_values[name] = value;
    // During loading only memory changes, and load saves the file itself when it has to.
    if (m_isOpeningFile || m_loadingOnInit) return true;
    return saveXMLFile(error);
}

int TwAppSettings::uploadConnections() const {
    long number = 0;
    // rangeOf always finds these names in kNumberRanges. A stored value outside the range, such as
    // "0", reads as the default 4.
    return inRange(*rangeOf(kUploadConnections), get(kUploadConnections), number) ? static_cast<int>(number) : 4;
}

long TwAppSettings::uploadJobPauseMs() const {
    long number = 0;
    return inRange(*rangeOf(kUploadJobPause), get(kUploadJobPause), number) ? number : 0;
}

int TwAppSettings::objectStoreConnections() const {
    long number = 0;
    return inRange(*rangeOf(kObjectStoreConnections), get(kObjectStoreConnections), number) ? static_cast<int>(number)
                                                                                             : 8;
}

long TwAppSettings::defaultSlug() const {
    long slug = 0;
    // A value that is not a whole number reads as 0; no range is enforced here.
    return get(kDefaultSlug).ToLong(&slug) ? slug : 0;
}
