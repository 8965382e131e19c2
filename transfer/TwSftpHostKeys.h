// TwSftpHostKeys: the SSH host key check of SFTP jobs. Every server's key is
// checked against a known_hosts file (the data folder's unless the owner
// names another). A key that matches passes; an unknown key fails the job
// with its fingerprint, which the owner may show, accept and store with
// Accept(); a key that differs from the stored one always fails. A key is
// stored under the type its blob names, so that ECDSA keys on each curve
// (nistp256, nistp384, nistp521) are found again.
#pragma once

#include "TwCurlHandle.h"

#include <wx/string.h>

class TwTransferJob;

class TwSftpHostKeys {
public:
    // Points the handle at the known_hosts file and this check.
    void Apply(TwCurlHandle& curlInfo, const wxString& knownHostsFile, TwTransferJob* job);

    // Appends a line that an owner accepted; false with `error` set when
    // the file cannot be written or the line is not a key line.
    static bool Accept(const wxString& knownHostsFile, const wxString& line, wxString* error);
    // The data folder's known_hosts file.
    static wxString DefaultFile();
    // "SHA256:..." of a base64 key blob, as ssh-keygen -l shows it.
    static wxString Fingerprint(const std::string& keyBlob);
    // "ECDSA key fingerprint is SHA256:...", in OpenSSH's words.
    static wxString FingerprintSentence(const std::string& keyBlob);

private:
    static int KeyCallback(CURL* handle, const struct curl_khkey* known, const struct curl_khkey* found,
                           enum curl_khmatch match, void* self);

    TwTransferJob* m_job = nullptr;
    wxString m_host;
    long m_port = 22;
};
