// Whether an FTP server's reply text says it turns the connection away for
// too many sessions (per address, per login or in all), as vsftpd ("There
// are too many connections from your internet address."), Pure-FTPd ("Too
// many connections (2) from this IP") and ProFTPD ("Sorry, the maximum
// number of clients (2) from your host are already connected.") word it.
// A "421 Timeout." or "530 Login incorrect." is not such a refusal.
#pragma once

#include <string>

bool TwSaysTooManySessions(const std::string& reply);
