/*
 * Implements one entry of a synchronisation: building its relative path, computing its MD5 digest
 * on first request and caching it in m_hash, reading the local file's size and times through
 * std::filesystem and stat, and moving its state forward with an error and a reason. Every
 * filesystem call uses the wxFileName converted by LocalPath.
 */
#include "TwSyncEntry.h"

#include "TwMd5.h"
#include "TwTraceLog.h"


#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// fn_str gives the name in the local file-name encoding.
std::string LocalPath(const wxFileName& name) {
    return std::string(name.GetFullPath().fn_str());
}

}  // namespace

TwSyncEntry::TwSyncEntry(unsigned long id, const wxFileName& name, TwSyncEntryType type, const std::string& permissions)
    : m_name(name), m_type(type), m_permissions(permissions), m_id(id) {}

// Folder "img\icons" with prefix "site" gives "/site/img/icons/", and folder "/a" with no prefix
// gives "/a/".
void TwSyncEntry::SetRelPath(const wxString& folder, const wxString& prefix) {
    if (folder.empty() && prefix.empty()) {
        m_relPath = "/";
        return;
    }
    wxString result = prefix;
    if (!result.StartsWith("/")) result.Prepend("/");
    if (!result.EndsWith("/")) result += "/";
    if (!folder.empty()) {
        wxString tail = folder;
        tail.Replace("\\", "/");
        if (tail.StartsWith("/")) tail.Remove(0, 1);
        result += tail;
        if (!result.EndsWith("/")) result += "/";
    }
    m_relPath = result;
}

// Digests depend on the type. A buffer hashes its text once, as UTF-8 or in the C library's
// encoding; a resource keeps whatever SetHash gave; a folder never has one; a file is read from
// disk.
const std::string& TwSyncEntry::GetHash(bool utf8) {
    switch (m_type) {
    case FT_BUFFER:
        if (m_hash.empty()) {
            if (utf8) {
                const wxScopedCharBuffer bytes = m_buffer.utf8_str();
                m_hash = TwMd5OfBytes(std::string_view(bytes.data(), bytes.length()));
            } else {
                const wxScopedCharBuffer bytes = m_buffer.mb_str(wxConvLibc);
                // A failed conversion yields no bytes for a non-empty text, so the digest stays
                // empty and is tried again on the next call.
                if (bytes.length() > 0 || m_buffer.empty())
                    m_hash = TwMd5OfBytes(std::string_view(bytes.data(), bytes.length()));
            }
        }
        break;
    case FT_RESOURCE:
        break;
    case FT_FOLDER:
        m_hash.clear();
        break;
    case FT_FILE:
        // An empty digest is retried on every call, and each failure sets error -1 and returns an
        // empty string.
        if (m_hash.empty() && !CalculateMD5()) m_error = -1;
        break;
    }
    return m_hash;
}

bool TwSyncEntry::CalculateMD5() {
    if (m_type != FT_FILE || !FileExists()) return false;
    std::string digest;
    const TwMd5Result result = TwMd5OfFile(LocalPath(m_name), digest);
    if (result != TwMd5Result::Ok) {
        TS_LOG(TS_ERROR, wxString::Format("md5 error: %s", TwMd5ErrorText(static_cast<int>(result))));
        m_hash.clear();
        return false;
    }
    m_hash = digest;
    return true;
}

// An empty hash is ignored, so a known digest is never erased this way.
void TwSyncEntry::SetHash(const std::string& hash) {
    if (!hash.empty()) m_hash = hash;
}

wxString TwSyncEntry::GetFullName() const {
    // A folder given with a trailing separator has no name part, so its last directory is used:
    // "/a/b/" gives "b".
    if (m_type == FT_FOLDER) {
        if (m_name.HasName()) return m_name.GetFullName();
        const wxArrayString dirs = m_name.GetDirs();
        return dirs.empty() ? wxString() : dirs.Last();
    }
    return m_name.GetFullName();
}

wxString TwSyncEntry::GetExt(bool lower) const {
    const wxString ext = m_name.GetExt();
    return lower ? ext.Lower() : ext;
}

bool TwSyncEntry::FileExists() const {
    std::error_code ec;
    const fs::path path = LocalPath(m_name);
    switch (m_type) {
    case FT_FOLDER: return fs::is_directory(path, ec);
    case FT_FILE: return fs::is_regular_file(path, ec);
    default: return false;
    }
}

int64_t TwSyncEntry::GetSize() const {
    if (m_type == FT_BUFFER) return static_cast<int64_t>(m_buffer.utf8_str().length());
    if (m_type != FT_FILE) return 0;
    std::error_code ec;
    const auto size = fs::file_size(fs::path(LocalPath(m_name)), ec);
    // Any filesystem error gives 0 rather than a failure.
    return ec ? 0 : static_cast<int64_t>(size);
}

int64_t TwSyncEntry::GetModificationTime() const {
    switch (m_type) {
    case FT_FILE:
    case FT_FOLDER: {
        struct stat st {};
        if (::stat(LocalPath(m_name).c_str(), &st) != 0) return 0;
        return static_cast<int64_t>(st.st_mtime);
    }
    // A buffer has no file, so its time is the current time.
    case FT_BUFFER: return static_cast<int64_t>(wxDateTime::Now().GetTicks());
    default: return 0;
    }
}

// Going from FIS_ANNOUNCED to FIS_ANSWERED skips a step; it is logged but still applied.
// FIS_ANSWERED to FIS_ANNOUNCED is ignored, though a non-zero error is still stored.
void TwSyncEntry::SetState(TwSyncEntryState state, int error) {
    if (state > m_state + 1) TS_LOG(TS_ERROR, "Attempt to skip a state.");
    // Entries never go back to an earlier step of the protocol.
    if (state >= m_state) m_state = state;
    if (error != 0) m_error = error;
}

void TwSyncEntry::SetReason(int code, int severity, const wxString& text) {
    m_reasonCode = code;
    m_reasonSeverity = severity;
    m_reasonDescription = text;
}

int TwSyncEntry::GetReason(int& severity, wxString& text) const {
    // Code 0 with severity 0 means there is no reason, even when a text was set.
    if (m_reasonCode == 0 && m_reasonSeverity == 0) {
        severity = 0;
        text.clear();
        return 0;
    }
    severity = m_reasonSeverity;
    text = m_reasonDescription;
    return m_reasonCode;
}
