// One entry of a synchronisation: a local file, a folder, a text held in
// memory, or a remote resource, with its place below the remote root, its
// digest, its progress through the protocol and the job that serves it.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <string>

enum TwSyncEntryType { FT_FILE = 0, FT_FOLDER = 1, FT_RESOURCE = 2, FT_BUFFER = 3 };

enum TwSyncEntryState {
    FIS_NEW = 0,
    FIS_ANNOUNCED = 1,
    FIS_MANIFEST_SENT = 2,
    FIS_ANSWERED = 3,
    FIS_TRANSFERRING = 4,
};

// Flag bits of an entry.
constexpr int FI_FLAG_ARCHIVE = 0x1;
constexpr int FI_FLAG_RAW_BYTES = 0x2;

class TwSyncEntry {
public:
    TwSyncEntry(unsigned long id, const wxFileName& name, TwSyncEntryType type, const std::string& permissions);
    virtual ~TwSyncEntry() = default;
    TwSyncEntry(const TwSyncEntry&) = delete;
    TwSyncEntry& operator=(const TwSyncEntry&) = delete;

    // `prefix` (with a "/" in front and behind) followed by `folder` (with
    // backslashes turned into "/", one leading "/" dropped, "/" behind);
    // both empty give "/".
    void SetRelPath(const wxString& folder, const wxString& prefix);
    const wxString& GetRelPath() const { return m_relPath; }

    // Computes the digest when it is not known yet (see the type rules in the
    // implementation); a file whose digest fails gets error -1.
    const std::string& GetHash(bool utf8);
    bool CalculateMD5();
    void SetHash(const std::string& hash);

    wxString GetFullName() const;
    wxString GetFullPath() const { return m_name.GetFullPath(); }
    wxString GetExt(bool lower) const;
    bool FileExists() const;
    // Bytes: a buffer counts the bytes of its UTF-8 text (what is sent),
    // a file its size on disk, anything else 0.
    virtual int64_t GetSize() const;
    // Seconds since 1970; 0 when unknown.
    int64_t GetModificationTime() const;

    // States only move forward; a jump of more than one step is logged.
    void SetState(TwSyncEntryState state, int error = 0);
    TwSyncEntryState GetState() const { return m_state; }

    void SetReason(int code, int severity, const wxString& text);
    // The reason's code (0 with severity 0 and an empty text when none).
    int GetReason(int& severity, wxString& text) const;
    bool HasReason() const { return m_reasonCode != 0 || m_reasonSeverity != 0; }
    int GetReasonSeverity() const { return m_reasonSeverity; }

    const wxFileName& GetName() const { return m_name; }
    TwSyncEntryType GetType() const { return m_type; }
    const std::string& GetPermissions() const { return m_permissions; }
    unsigned long GetId() const { return m_id; }

    const wxString& GetBuffer() const { return m_buffer; }
    void SetBuffer(const wxString& text) { m_buffer = text; }

    unsigned long GetJobNumber() const { return m_jobNumber; }
    void SetJobNumber(unsigned long job) { m_jobNumber = job; }
    std::optional<unsigned long> GetOriginalJobNumber() const { return m_originalJobNumber; }
    void SetOriginalJobNumber(unsigned long job) { m_originalJobNumber = job; }

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    bool IsArchive() const { return (m_flags & FI_FLAG_ARCHIVE) != 0; }

    int GetError() const { return m_error; }
    void SetError(int error) { m_error = error; }

    int64_t GetRemoteSize() const { return m_remoteSize; }
    void SetRemoteSize(int64_t size) { m_remoteSize = size; }
    int64_t GetRemoteModTimeMs() const { return m_remoteModTimeMs; }
    void SetRemoteModTimeMs(int64_t ms) { m_remoteModTimeMs = ms; }
    const std::string& GetRemoteHash() const { return m_remoteHash; }
    void SetRemoteHash(const std::string& hash) { m_remoteHash = hash; }

private:
    wxFileName m_name;
    wxString m_relPath = "/";
    wxString m_buffer;
    std::string m_hash;
    TwSyncEntryState m_state = FIS_NEW;
    unsigned long m_jobNumber = 0;
    std::optional<unsigned long> m_originalJobNumber;
    TwSyncEntryType m_type;
    std::string m_permissions;
    int m_flags = 0;
    unsigned long m_id;
    int m_error = 0;
    int m_reasonCode = 0;
    int m_reasonSeverity = 0;
    wxString m_reasonDescription;
    int64_t m_remoteSize = 0;
    int64_t m_remoteModTimeMs = -1;
    std::string m_remoteHash;
};

// A download entry: its size is the one the service gave.
class TwDownloadEntry : public TwSyncEntry {
public:
    using TwSyncEntry::TwSyncEntry;
    int64_t GetSize() const override { return GetRemoteSize(); }
};
