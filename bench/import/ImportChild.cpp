/*
 * Imports a list of photos into a library inside a console wx process and turns the outcome into
 * an exit code. It queues every photo as one batch and counts add notifications. The main loop
 * runs until the finish notification arrives or an hour passes. It then waits for the worker,
 * prints each reported problem and compares the count with the number of photos.
 */
#include "ImportChild.h"

#include "TwImageLibrary.h"
#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

int runImportChild(int argc, char** argv, const std::filesystem::path& libraryFolder,
                   const std::vector<std::filesystem::path>& photos) {
    wxApp::SetInstance(new wxAppConsole());
    wxInitializer initializer(argc, argv);
    // Exit codes: 3 when wx fails to start, 4 when the batch is refused, 1 when fewer photos were
    // stored than asked, 0 otherwise.
    if (!initializer.IsOk()) return 3;

    // No sample: the bench measures imports only.
    TwImageLibrary library(libraryFolder, libraryFolder / "no-sample", libraryFolder / "sites.xml");
    std::vector<TwThumbAndFullPaths> requests;
    for (const auto& photo : photos) requests.emplace_back(photo, std::filesystem::path());

    bool finished = false;
    std::size_t stored = 0;
    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    // Both lambdas capture locals by reference, so they must stop receiving notifications before
    // this function returns.
    center.addObserver(&library, TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, [&stored](const TwNotification&) { ++stored; });
    center.addObserver(&library, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION,
                       [&finished](const TwNotification&) { finished = true; });
    if (!library.addImages(std::move(requests))) return 4;
    TwRunMainLoopUntil([&finished] { return finished; }, std::chrono::hours(1));
    // Removed before waiting for the worker, so no later notification reaches the lambdas and
    // their soon-gone locals.
    center.removeObserver(&library);
    library.waitForWorker();
    for (const TwImportProblem& problem : library.lastBatchProblems())
        std::fprintf(stderr, "not imported: %s: %s\n", problem.file.c_str(), problem.message.c_str());
    return stored == photos.size() ? 0 : 1;
}
