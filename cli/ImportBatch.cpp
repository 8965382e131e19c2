/*
 * Runs one library import batch for the command line. Each file's size is read first, so the bar
 * advances by bytes. The worker's progress arrives as notifications that are handled while the
 * main loop spins until the finished notification. Observers are added before addImages starts the
 * worker and removed before the locals they capture go away.
 */
#include "ImportBatch.h"
#include "TwText.h"

#include "ProgressBar.h"
#include "TwDataFolder.h"
#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSourcePhotosToSite.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>

namespace cli {

namespace {


// The file's size for the progress bar; 0 when it cannot be read.
std::uint64_t sizeOf(const std::filesystem::path& file) {
    // The error_code overload reports a failure instead of throwing.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

ImportBatchResult runImportBatch(Context& context, TwImageLibrary& library, std::vector<TwThumbAndFullPaths> requests,
                                 std::size_t storeAtMost) {
    ImportBatchResult result;
    bool finished = false;
    // The worker names each file as it begins it (its last path component).
    std::map<wxString, std::uint64_t> sizes;
    std::uint64_t totalBytes = 0;
    for (const TwThumbAndFullPaths& request : requests) {
        const std::uint64_t size = sizeOf(request.fullPath);
        // Keyed by file name alone, so two requests with the same name share one entry, and the
        // later size wins.
        sizes[TwPathToString(request.fullPath.filename())] = size;
        totalBytes += size;
    }
    ProgressBar progress(context.out, context.interactive);
    progress.start(requests.size(), totalBytes);
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    // Only the address of owner matters: it tags these observers so that removeObserver drops them
    // together.
    const int owner = 0;
    center.addObserver(&owner, TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION, [&](const TwNotification& n) {
        const auto size = sizes.find(n.text);
        progress.step("Adding " + TwUtf8(n.text), size == sizes.end() ? 0 : size->second);
    });
    center.addObserver(&owner, TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, [&result](const TwNotification& n) {
        // A notification without the request payload or its target is ignored and is not recorded
        // as stored.
        const auto* request = n.payloadAs<TwThumbAndFullPaths>();
        if (!request || !request->targetObject) return;
        TwPlaceImportedPhoto(*request);
        result.stored.emplace_back(request->fullPath, request->savedImageName);
    });
    center.addObserver(&owner, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION,
                       [&finished](const TwNotification&) { finished = true; });
    result.started = library.addImages(std::move(requests), storeAtMost);
    // Waits only when the batch started, with a limit of 24 hours.
    if (result.started) TwRunMainLoopUntil([&finished] { return finished; }, std::chrono::hours(24));
    // Must come before returning, because the lambdas capture locals by reference.
    center.removeObserver(&owner);
    library.waitForWorker();
    progress.finish();
    // Problems are read only after the worker is done and only for a started batch.
    if (result.started) result.problems = library.lastBatchProblems();
    return result;
}

}  // namespace cli
