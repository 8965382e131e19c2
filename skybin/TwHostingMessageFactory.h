// Builds every message of the hosting service's library protocol and
// returns its compact JSON text (the value of the form parameter "message").
#pragma once

#include "TwHostingMessage.h"
#include "TwSyncList.h"

#include <json/value.h>
#include <wx/string.h>

#include <cstdint>
#include <string>

class TwHostingMessageFactory {
public:
    // The client pages manifests by this many entries.
    static constexpr unsigned kManifestPageSize = 15;

    // Stores the texts (UTF-8) and parses the supplement: an object whose
    // members, named by a message number or "all", hold extra members for
    // the messages. A supplement that does not parse is ignored.
    void Init(const wxString& applicationId, const wxString& applicationVersion, const wxString& platform,
              const wxString& platformVersion, const wxString& language, const std::string& supplement = {});

    // The session id last received; left out of messages while empty.
    void SetSessionId(const std::string& sessionId) { m_sessionId = sessionId; }
    const std::string& GetSessionId() const { return m_sessionId; }

    // The running sync's remote folder (for the "path" of file entries) and
    // whether digests of buffer entries use UTF-8.
    void SetSyncContext(const wxString& remoteRoot, bool utf8Digests);

    std::string MakeConnectMsg() const;
    std::string MakeFetchUserInfoMsg() const;
    std::string MakeCreateAccountMsg() const;
    // The next page of unannounced entries (all of them when maxItems is 0);
    // they are marked announced. Holds the list's lock while it walks.
    std::string MakeManifestMsg(TwSyncList& list, unsigned maxItems, int account, int64_t totalBytes);
    // Whether the last manifest built was the final page.
    bool IsLastPage() const { return m_lastPage; }
    void ClearLastPage() { m_lastPage = false; }
    // `page` -1 leaves the page out.
    std::string MakeDownloadFolderMsg(int account, const wxString& path, bool hash, int page) const;
    std::string MakeRequestUploadMsg(TwSyncEntry& item, int uploadCode, const wxString& site) const;
    std::string MakeCloseSessionMsg(int reasonCode) const;
    std::string MakeFetchDirListingMsg(int account, const wxString& path) const;
    std::string MakeGetFileMsg(int account, const wxString& path) const;
    std::string MakeDeleteMsg(int account, const wxString& path, bool recursive) const;
    std::string MakeMoveMsg(int account, const wxString& path, const wxString& newPath) const;
    std::string MakeCreateDirMsg(int account, const wxString& path, bool recursive, const wxString& mode) const;
    // A free-form message: common fields, "skybin_account", then every member
    // of `extraJson`. False when `extraJson` is not empty and is not a
    // non-empty JSON object.
    bool MakeCommandMsg(int account, int messageId, const std::string& extraJson, std::string& out) const;

    // Fills one file entry object.
    void AddFileItem(TwSyncEntry& item, Json::Value& out) const;

private:
    TwHostingMessage NewMessage(int messageId) const;
    void AddClientFields(Json::Value& message) const;

    std::string m_applicationId;
    std::string m_applicationVersion;
    std::string m_platform;
    std::string m_platformVersion;
    std::string m_language;
    int m_clientVersion = 1;
    Json::Value m_supplement;
    std::string m_sessionId;
    wxString m_remoteRoot;
    bool m_utf8Digests = false;
    bool m_lastPage = false;
};
