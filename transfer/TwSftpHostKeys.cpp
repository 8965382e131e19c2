#include "TwSftpHostKeys.h"

#include "TwDataFolder.h"
#include "TwRemotePaths.h"
#include "TwSshKeyFormat.h"
#include "TwTransferJob.h"
#include "TwTransferTrace.h"

#include <wx/intl.h>

#include <cstdio>
#include <string>

namespace {

// The type a key line names: the blob's own type, which tells the ECDSA
// curves apart where libcurl's key types do not.
std::string KeyTypeName(const std::string& keyBlob, enum curl_khtype type) {
    const std::string named = TwSshKeyFormat::BlobType(keyBlob);
    if (!named.empty()) return named;
    switch (type) {
        case CURLKHTYPE_RSA1:
        case CURLKHTYPE_RSA: return "ssh-rsa";
        case CURLKHTYPE_DSS: return "ssh-dss";
        case CURLKHTYPE_ECDSA: return "ecdsa-sha2-nistp256";
        case CURLKHTYPE_ED25519: return "ssh-ed25519";
        default: return "";
    }
}

// The key of a curl_khkey as base64 text.
std::string KeyText(const struct curl_khkey* key) {
    if (!key || !key->key) return {};
    if (key->len == 0) return key->key;  // already base64
    return TwSshKeyFormat::Base64(reinterpret_cast<const unsigned char*>(key->key), key->len);
}

}  // namespace

wxString TwSftpHostKeys::DefaultFile() {
    return TwPathToString(TwDataFolder::getApplicationSupportDirectoryAsURL() / "known_hosts");
}

wxString TwSftpHostKeys::Fingerprint(const std::string& keyBlob) {
    return wxString::FromUTF8(TwSshKeyFormat::Fingerprint(keyBlob));
}

wxString TwSftpHostKeys::FingerprintSentence(const std::string& keyBlob) {
    return wxString::FromUTF8(TwSshKeyFormat::FingerprintSentence(keyBlob));
}

void TwSftpHostKeys::Apply(TwCurlHandle& curlInfo, const wxString& knownHostsFile, TwTransferJob* job) {
    m_job = job;
    CURLU* url = curl_url();
    char* host = nullptr;
    char* port = nullptr;
    if (url && job && curl_url_set(url, CURLUPART_URL, job->remoteUrl.utf8_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        curl_url_get(url, CURLUPART_HOST, &host, 0);
        curl_url_get(url, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    }
    m_host = host ? wxString::FromUTF8(host) : wxString();
    m_port = port ? std::strtol(port, nullptr, 10) : 22;
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(url);
    const wxString file = knownHostsFile.empty() ? DefaultFile() : knownHostsFile;
    curlInfo.SetOpt(CURLOPT_SSH_KNOWNHOSTS, static_cast<const char*>(TwStringToPath(file).c_str()));
    curlInfo.SetOpt(CURLOPT_SSH_KEYFUNCTION, &TwSftpHostKeys::KeyCallback);
    curlInfo.SetOpt(CURLOPT_SSH_KEYDATA, this);
}

int TwSftpHostKeys::KeyCallback(CURL*, const struct curl_khkey*, const struct curl_khkey* found, enum curl_khmatch match,
                                void* self) {
    auto* check = static_cast<TwSftpHostKeys*>(self);
    if (match == CURLKHMATCH_OK) return CURLKHSTAT_FINE;
    const std::string key = KeyText(found);
    const wxString fingerprint = FingerprintSentence(key);
    const wxString address = check->m_port == 22 ? check->m_host
                                                 : wxString::Format("[%s]:%ld", check->m_host, check->m_port);
    if (match == CURLKHMATCH_MISMATCH) {
        TRANSFER_LOG(TS_ERROR, wxString::Format("The host key of %s has changed (%s); the connection is refused.",
                                                address, fingerprint));
        if (check->m_job) {
            check->m_job->resultText = wxString::Format(
                _("The host key of the server %s differs from the one stored for it (%s). Someone may be "
                  "intercepting the connection, or the server was reinstalled. Ask the server's administrator and "
                  "remove the old key from the known hosts file only if the change is expected."),
                address, fingerprint);
        }
        return CURLKHSTAT_REJECT;
    }
    const wxString offeredKey = address + " " + KeyTypeName(key, found ? found->keytype : CURLKHTYPE_UNKNOWN) + " " +
                                wxString::FromUTF8(key);
    TRANSFER_LOG(TS_WARNING, wxString::Format("The host key of %s is not known yet (%s).", address, fingerprint));
    if (check->m_job) {
        check->m_job->resultText = wxString::Format(
            _("The server %s is not known yet. %s. Accept the key only if it is the one the server's "
              "administrator gave you; the connection can then be tried again."),
            address, fingerprint);
        check->m_job->offeredHostKey = offeredKey;
    }
    return CURLKHSTAT_REJECT;
}

bool TwSftpHostKeys::Accept(const wxString& knownHostsFile, const wxString& line, wxString* error) {
    const wxString trimmed = wxString(line).Trim(true).Trim(false);
    if (trimmed.empty() || !TwRemotePaths::IsSafeFtpArgument(trimmed) || trimmed.Freq(' ') != 2) {
        if (error) *error = _("This is not a host key line.");
        return false;
    }
    const wxString file = knownHostsFile.empty() ? DefaultFile() : knownHostsFile;
    std::FILE* stream = std::fopen(TwStringToPath(file).c_str(), "a");
    if (!stream) {
        if (error) *error = wxString::Format(_("The known hosts file \"%s\" cannot be written."), file);
        return false;
    }
    const std::string bytes = std::string(trimmed.utf8_str()) + "\n";
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
    if (std::fclose(stream) != 0 || !written) {
        if (error) *error = wxString::Format(_("The known hosts file \"%s\" cannot be written."), file);
        return false;
    }
    return true;
}
