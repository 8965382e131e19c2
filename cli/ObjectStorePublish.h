// Publishing to S3-compatible object storage from the command line: the
// remembered logins (server add/servers/server remove with an s3://
// address) and the upload with its status lines and the site's address.
#pragma once

#include "CliCommand.h"

#include "TwObjectStoreLogin.h"

#include <atomic>
#include <optional>
#include <string>

namespace cli {

bool isObjectStoreArgument(const std::string& text);
int addObjectStore(Context& context);
int removeObjectStore(Context& context);
// One line per remembered bucket, as `servers` lists servers.
int listObjectStores(Context& context);

// The login for an s3:// address (the one-run --to, else the site's
// publishTo); none, with what to do printed, when it is missing.
std::optional<TwObjectStoreLogin> objectStoreTarget(Context& context, const std::string& oneRun,
                                                    const wxString& publishTo);
// Uploads the site's folder; `overwrite` lets a first publish replace
// objects of the site's names already there; `interrupted` stops it. An
// exit code.
int publishToObjectStore(Context& context, const TwObjectStoreLogin& login, const wxString& folder, bool overwrite,
                         const std::atomic<bool>& interrupted);

}  // namespace cli
