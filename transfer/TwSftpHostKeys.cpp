#include "TwSftpHostKeys.h"

#include "TwDataFolder.h"
#include "TwRemotePaths.h"
#include "TwTransferJob.h"
#include "TwTransferTrace.h"

#include <openssl/evp.h>
#include <wx/intl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* KeyTypeName(enum curl_khtype type) {
    switch (type) {
        case CURLKHTYPE_RSA1:
        case CURLKHTYPE_RSA: return "ssh-rsa";
        case CURLKHTYPE_DSS: return "ssh-dss";
        case CURLKHTYPE_ECDSA: return "ecdsa-sha2-nistp256";
        case CURLKHTYPE_ED25519: return "ssh-ed25519";
        default: return "";
    }
}

std::string Base64(const unsigned char* data, size_t length) {
    std::vector<unsigned char> out(4 * ((length + 2) / 3) + 1);
    const int written = EVP_EncodeBlock(out.data(), data, static_cast<int>(length));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
}

std::vector<unsigned char> Unbase64(const std::string& text) {
    std::vector<unsigned char> out(3 * (text.size() / 4) + 3);
    const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0) return {};
    size_t length = static_cast<size_t>(written);
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --length;
    out.resize(length);
    return out;
}

// The key of a curl_khkey as base64 text.
std::string KeyText(const struct curl_khkey* key) {
    if (!key || !key->key) return {};
    if (key->len == 0) return key->key;  // already base64
    return Base64(reinterpret_cast<const unsigned char*>(key->key), key->len);
}

}  // namespace

wxString TwSftpHostKeys::DefaultFile() {
    return TwPathToString(TwDataFolder::getApplicationSupportDirectoryAsURL() / "known_hosts");
}

wxString TwSftpHostKeys::Fingerprint(const std::string& keyBlob) {
    const std::vector<unsigned char> raw = Unbase64(keyBlob);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    EVP_Digest(raw.data(), raw.size(), digest, &digestLength, EVP_sha256(), nullptr);
    std::string text = Base64(digest, digestLength);
    while (!text.empty() && text.back() == '=') text.pop_back();
    return "SHA256:" + wxString::FromUTF8(text);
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
    const wxString fingerprint = Fingerprint(key);
    const wxString address = check->m_port == 22 ? check->m_host
                                                 : wxString::Format("[%s]:%ld", check->m_host, check->m_port);
    if (match == CURLKHMATCH_MISMATCH) {
        TRANSFER_LOG(TS_ERROR, wxString::Format("The host key of %s has changed (now %s); the connection is refused.",
                                                address, fingerprint));
        if (check->m_job) {
            check->m_job->resultText = wxString::Format(
                _("The host key of the server %s differs from the one stored for it (it is now %s). Someone may be "
                  "intercepting the connection, or the server was reinstalled. Ask the server's administrator and "
                  "remove the old key from the known hosts file only if the change is expected."),
                address, fingerprint);
        }
        return CURLKHSTAT_REJECT;
    }
    const wxString offeredKey = address + " " + KeyTypeName(found ? found->keytype : CURLKHTYPE_UNKNOWN) + " " +
                                wxString::FromUTF8(key);
    TRANSFER_LOG(TS_WARNING, wxString::Format("The host key of %s is not known yet (%s).", address, fingerprint));
    if (check->m_job) {
        check->m_job->resultText = wxString::Format(
            _("The server %s is not known yet. Its host key has the fingerprint %s. Accept the key only if it is "
              "the one the server's administrator gave you; the connection can then be tried again."),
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
