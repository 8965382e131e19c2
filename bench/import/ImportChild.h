// The benchmark's child that imports photos the way the application does:
// one batch on the library's worker thread, notifications on the main loop.
#pragma once

#include <filesystem>
#include <vector>

// Returns the process exit code: 0 when every photo was stored.
int runImportChild(int argc, char** argv, const std::filesystem::path& libraryFolder,
                   const std::vector<std::filesystem::path>& photos);
