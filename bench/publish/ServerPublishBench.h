// The SFTP rows of the publish benchmark: the same site published by
// TwServerUpload to a local sshd (with its default connections and with
// one), against rsync over ssh (-rt --delete, its usual quick check by size
// and time) and lftp's mirror -R to the same server, all logging in with
// the same key; first publish into a fresh folder and unchanged republish.
#pragma once

#include <filesystem>

namespace bench {

// Prints the rows and their "ratio NAME: X" lines; false when a side failed.
bool runServerRows(const std::filesystem::path& site, const std::filesystem::path& work, int rounds);
// vsftpd with max_per_ip=2: our first publish (asking for 4 connections)
// against lftp's mirror -R limited to 2.
bool runSessionLimitedRows(const std::filesystem::path& site, const std::filesystem::path& work, int rounds);

}  // namespace bench
