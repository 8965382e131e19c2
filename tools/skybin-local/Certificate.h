// A self-signed certificate for 127.0.0.1 and localhost, so a client can
// trust the stand-in through its CA file setting.
#pragma once

#include <filesystem>
#include <string>

namespace skybin_local {

// Writes DIR/skybin-local.crt and DIR/skybin-local.key (mode 0600).
bool MakeSelfSignedCertificate(const std::filesystem::path& dir, std::string& error);

}  // namespace skybin_local
