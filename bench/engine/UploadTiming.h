// What the engine benchmarks share: test files, timed engine uploads and a
// timed run of one curl process over the same files.
#pragma once

#include "TwTransferEngine.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// `count` files of `size` bytes named PREFIX0.bin, PREFIX1.bin, ... in `dir`.
std::vector<std::filesystem::path> MakeFiles(const std::filesystem::path& dir, const std::string& prefix, int count,
                                             size_t size);

// One TASK_PUT job per file, queued at once; `prepare` sets what depends on
// the protocol (URL, credentials, flags). Returns the seconds until the
// last job ended and reports failed jobs on stderr.
double TimeEngineUploads(TwTransferEngine& engine, const std::vector<std::filesystem::path>& files,
                         const std::function<void(TwTransferJob&)>& prepare);

// Runs `command` (a curl reading its config with -K) and returns its seconds.
double TimeCommand(const std::string& command);

}  // namespace bench
