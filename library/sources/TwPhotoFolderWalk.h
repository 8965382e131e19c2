// The Pictures folder as people keep it: albums at any depth
// (Pictures/2024/07 Summer), each folder a row below its parent. A folder
// shows its own photos; one without photos in it or anywhere below is left
// out. Linked folders are entered only when they lead out of the tree (a
// link into it would show the same photos twice, or loop), and every real
// folder is entered once, so link and mount cycles end. The walk stops at
// a depth and a number of folders that real collections stay below, and
// says so when it does.
#pragma once

#include "TwPhotoSourceReader.h"

#include <filesystem>

// The root row and its folders; none when cancelled or when the root itself
// cannot be listed (why in the report). Every folder listed is watched.
TwPhotoSourceTree TwWalkPhotoFolders(const std::filesystem::path& root, TwPhotoSourceKind kind,
                                     const TwCancelCheck& cancelled, TwSourceReadReport& report);

// A folder that cannot be listed, in a few words and in full.
void TwDescribeUnreadableFolder(const std::filesystem::path& folder, const std::error_code& error,
                                TwSourceReadReport& report);
