#include "TwCurlJobOptions.h"

#include "TwDataFolder.h"
#include "TwTraceLog.h"
#include "TwTransferTrace.h"

#include <string_view>

namespace {
// The one scheme a job may use, also after a redirect: a URL or a redirect
// can never turn an upload into a file read or a mail.
const char* PinnedScheme(TwProtocol protocol) {
    switch (protocol) {
        case PROTO_SFTP:
            return "sftp";
        case PROTO_FTPS_IMPLICIT:
            return "ftps";
        case PROTO_HTTP:
            return "http";
        case PROTO_HTTPS:
            return "https";
        case PROTO_HOSTING:
            return "http,https";
        default:
            return "ftp";
    }
}

// FTPS data connections must resume the control connection's TLS session
// (vsftpd as shipped requires it). Under TLS 1.3 libcurl offers the one
// session ticket it holds again on every data connection, which a server
// that accepts a ticket once refuses from the second transfer on ("522 SSL
// connection failed: session reuse required"); and an upload's data
// connection ends with the tickets the server sent on it unread, which
// vsftpd often answers with "426 Failure reading network stream" and a
// file without its end. TLS 1.2 resumes by session ID as often as needed
// and sends nothing after the handshake, so it comes first; a server that
// will not speak it with us gets TLS 1.3 with one connection per transfer
// (TwCurlHandle::Perform), and the engine's retry for what still fails.
void ApplyFtpsVersion(TwCurlHandle& curlInfo) {
    if (curlInfo.ftpsNeedsTls13) {
        curlInfo.AllowTls13();
        return;
    }
    curlInfo.SetOpt(CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2) |
                                            static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
    curlInfo.ftpsHeldAtTls12 = true;
}

void ApplyProtocol(TwCurlHandle& curlInfo, TwTransferJob& job, const wxString& knownHostsFile,
                   TwSftpHostKeys& hostKeys) {
    switch (job.protocol) {
        case PROTO_SFTP:
            curlInfo.SetOpt(CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_ANY));
            hostKeys.Apply(curlInfo, knownHostsFile, &job);
            break;
        case PROTO_FTPS_EXPLICIT_SSL:
            curlInfo.SetOpt(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curlInfo.SetOpt(CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_SSL));
            ApplyFtpsVersion(curlInfo);
            break;
        case PROTO_FTPS_EXPLICIT_TLS:
            curlInfo.SetOpt(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
            curlInfo.SetOpt(CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
            ApplyFtpsVersion(curlInfo);
            break;
        case PROTO_FTPS_IMPLICIT:
            ApplyFtpsVersion(curlInfo);
            break;
        case PROTO_HTTP:
        case PROTO_HTTPS:
            // Redirects are followed (loops end at the limit); credentials
            // never go to another host.
            curlInfo.SetOpt(CURLOPT_FOLLOWLOCATION, 1L);
            curlInfo.SetOpt(CURLOPT_MAXREDIRS, 50L);
            curlInfo.SetOpt(CURLOPT_UNRESTRICTED_AUTH, 0L);
            break;
        default:
            break;
    }
}

// libssh2 tells only in libcurl's informational text that a key file
// could not be read with its passphrase; the login then just fails.
int WatchKeyLogin(CURL*, curl_infotype type, char* text, size_t size, void* data) {
    static constexpr std::string_view kUnusableKey = "Wrong passphrase or invalid/unrecognized private key file";
    if (type == CURLINFO_TEXT && std::string_view(text, size).find(kUnusableKey) != std::string_view::npos)
        static_cast<TwTransferJob*>(data)->sshKeyUnusable = true;
    return 0;
}

void ApplyCredentials(TwCurlHandle& curlInfo, TwTransferJob& job) {
    const bool sftp = job.protocol == PROTO_SFTP;
    const bool keyLogin = sftp && !job.sshKeyFile.empty();
    const bool agentLogin = sftp && !keyLogin && job.sshAgent;
    // Credentials go through libcurl's own options, never inside a URL.
    if (!job.credentials.empty()) {
        const wxString user = job.credentials.BeforeFirst(':');
        const wxString password = job.credentials.Contains(":") ? job.credentials.AfterFirst(':') : wxString();
        // UTF-8 whatever the locale: a name the locale cannot spell must
        // not turn into an empty credential.
        curlInfo.SetOpt(CURLOPT_USERNAME, user.utf8_str().data());
        if (!agentLogin)
            curlInfo.SetOpt(keyLogin ? CURLOPT_KEYPASSWD : CURLOPT_PASSWORD, password.utf8_str().data());
    }
    if (keyLogin) {
        // The key alone logs in; libssh2 derives the public half from it.
        curlInfo.SetOpt(CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PUBLICKEY));
        curlInfo.SetOpt(CURLOPT_SSH_PRIVATE_KEYFILE, TwStringToPath(job.sshKeyFile).c_str());
        curlInfo.SetOpt(CURLOPT_SSH_PUBLIC_KEYFILE, "");
        job.sshKeyUnusable = false;
        curlInfo.SetOpt(CURLOPT_DEBUGFUNCTION, &WatchKeyLogin);
        curlInfo.SetOpt(CURLOPT_DEBUGDATA, &job);
        curlInfo.SetOpt(CURLOPT_VERBOSE, 1L);
    } else if (agentLogin) {
        curlInfo.SetOpt(CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_AGENT));
    }
}
}  // namespace

bool TwCurlJobOptions::HasSwitch(const wxString& options, const wxString& name) {
    return !options.empty() && options.Contains(name);
}

void TwCurlJobOptions::ApplySwitches(TwCurlHandle& curlInfo, const wxString& options) {
    if (HasSwitch(options, "--digest")) {
        curlInfo.SetOpt(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_DIGEST));
    } else if (HasSwitch(options, "--basic")) {
        curlInfo.SetOpt(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    } else {
        curlInfo.SetOpt(CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_ANY));
    }
    if (HasSwitch(options, "--head")) curlInfo.SetOpt(CURLOPT_FOLLOWLOCATION, 1L);
    if (HasSwitch(options, "--ignore-content-length")) curlInfo.SetOpt(CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    if (HasSwitch(options, "--insecure")) {
        TRANSFER_LOG(TS_WARNING, "The switch --insecure is ignored: TLS peer and host checks stay on.");
    }
}

void TwCurlJobOptions::ApplyJob(TwCurlHandle& curlInfo, TwTransferJob& job, const wxString& knownHostsFile,
                                TwSftpHostKeys& hostKeys) {
    const char* scheme = PinnedScheme(job.protocol);
    curlInfo.SetOpt(CURLOPT_PROTOCOLS_STR, scheme);
    curlInfo.SetOpt(CURLOPT_REDIR_PROTOCOLS_STR, scheme);
    ApplyProtocol(curlInfo, job, knownHostsFile, hostKeys);
    ApplyCredentials(curlInfo, job);
    if (job.hasFlag(OPT_PASSIVE)) {
        curlInfo.SetOpt(CURLOPT_FTPPORT, static_cast<char*>(nullptr));
    } else {
        curlInfo.SetOpt(CURLOPT_FTPPORT, "-");
    }
}
