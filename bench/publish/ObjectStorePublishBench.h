// The S3 rows of the publish benchmark: the same site published by
// TwObjectStorePublish to a local Ceph gateway, against `s3cmd sync` and
// `rclone sync` to the same gateway in the same run (a bucket per side and
// round); first publish and unchanged republish.
#pragma once

#include <filesystem>

namespace bench {

// Prints the rows and their "ratio NAME: X" lines; false when a side failed.
bool runObjectStoreRows(const std::filesystem::path& site, const std::filesystem::path& work, int rounds);

}  // namespace bench
