// The libcurl options a job asks for beyond those of every transfer: the
// authentication and HTTP switches of its options text, and what its
// protocol needs: the one scheme it may use (also after a redirect), TLS,
// SSH host keys and log-in, redirects, credentials and the FTP data mode.
#pragma once

#include "TwCurlHandle.h"
#include "TwSftpHostKeys.h"
#include "TwTransferJob.h"

#include <wx/string.h>

namespace TwCurlJobOptions {
// True when the options text `options` holds the switch `name`.
bool HasSwitch(const wxString& options, const wxString& name);
// The switches of a job's options text (--digest, --basic, --head, ...).
void ApplySwitches(TwCurlHandle& curlInfo, const wxString& options);
// The options of `job`'s protocol and credentials. `hostKeys` checks an
// SFTP server's key against `knownHostsFile` and must outlive the transfer.
void ApplyJob(TwCurlHandle& curlInfo, TwTransferJob& job, const wxString& knownHostsFile, TwSftpHostKeys& hostKeys);
}  // namespace TwCurlJobOptions
