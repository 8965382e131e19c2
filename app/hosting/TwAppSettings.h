// The application's settings, kept in settings.xml in the data folder
// (mode 0600: it holds the key for stored passwords). Every property with a
// value is written; a change whose text differs from the old value saves
// the file at once. Defaults point at the local stand-in of the hosting
// service.
#pragma once

#include <wx/string.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

class TwAppSettings {
public:
    static TwAppSettings* sharedInstance();
    // Reads settings.xml again from the current data folder (tests, --data-dir).
    static void reloadSharedInstance();

    // Property names.
    static constexpr const char* kDefaultAccount = "defaultAccount";
    static constexpr const char* kDefaultSlug = "defaultSlug";
    static constexpr const char* kServiceAPIBaseURL = "serviceAPIBaseURL";
    static constexpr const char* kServiceAccountHostURL = "serviceAccountHostURL";
    static constexpr const char* kServiceLoginURL = "serviceLoginURL";
    static constexpr const char* kServiceDashboardURL = "serviceDashboardURL";
    static constexpr const char* kServicePlansURL = "servicePlansURL";
    static constexpr const char* kScriptLibraryURL = "scriptLibraryURL";
    static constexpr const char* kCaFile = "caFile";
    static constexpr const char* kPasswordKey = "accountstats";
    // Uploads to the hosting service that run at once (1 to 8), and the
    // pause in milliseconds after each upload job (0 to 10000).
    static constexpr const char* kUploadConnections = "uploadConnections";
    static constexpr const char* kUploadJobPause = "uploadJobPause";
    // Requests to S3-compatible storage that run at once (1 to 32).
    static constexpr const char* kObjectStoreConnections = "objectStoreConnections";

    // Every property name with its default, in display order.
    static const std::vector<std::pair<std::string, std::string>>& knownProperties();
    static bool isKnownProperty(const std::string& name);
    // Whether `value` suits the property; `why` says what would.
    static bool isValidValue(const std::string& name, const wxString& value, std::string* why = nullptr);

    // The value, else the default. The service's account host, login,
    // dashboard and plans addresses default to the host of the API's base
    // address, so setting that one moves them all.
    wxString get(const std::string& name) const;
    bool has(const std::string& name) const;       // stored in the file
    // Sets and saves when the text changed; false when the save failed.
    bool set(const std::string& name, const wxString& value, std::string* error = nullptr);

    wxString defaultAccount() const { return get(kDefaultAccount); }
    void setDefaultAccount(const wxString& email) { set(kDefaultAccount, email); }
    long defaultSlug() const;
    void setDefaultSlug(long slug) { set(kDefaultSlug, wxString::Format("%ld", slug)); }
    wxString passwordKey() const { return get(kPasswordKey); }
    // The numeric settings; a stored value out of range reads as the default.
    int uploadConnections() const;
    long uploadJobPauseMs() const;
    int objectStoreConnections() const;

    bool openXMLFile();
    bool saveXMLFile(std::string* error = nullptr) const;
    std::string saveFileURL() const { return m_saveFileURL; }

private:
    TwAppSettings();
    void load();

    mutable std::recursive_mutex m_lock;
    bool m_isOpeningFile = false;
    bool m_loadingOnInit = false;
    std::string m_saveFileURL;
    std::map<std::string, wxString> m_values;
};
