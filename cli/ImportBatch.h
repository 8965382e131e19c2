// One import batch of the image library run from the terminal: progress
// per file, each stored photo placed on its request's site (with the
// source's title as caption), and what was stored or skipped.
#pragma once

#include "CliCommand.h"

#include "TwImageLibrary.h"
#include "TwThumbAndFullPaths.h"

#include <filesystem>
#include <utility>
#include <vector>

namespace cli {

struct ImportBatchResult {
    bool started = false;  // false: the library was busy and nothing was imported
    std::vector<std::pair<std::filesystem::path, wxString>> stored;  // source file, stored name
    std::vector<TwImportProblem> problems;
};

// storeAtMost: the batch stops importing once that many photos are stored
// (the rest come back as OverLimit problems).
ImportBatchResult runImportBatch(Context& context, TwImageLibrary& library, std::vector<TwThumbAndFullPaths> requests,
                                 std::size_t storeAtMost = TwImageLibrary::kNoLimit);

}  // namespace cli
