// Runs the photo-source readers on the operation queue. Each tree is
// posted with its source's loaded notification (delivery soon, the tree as
// payload, the loader as object); when every reader of a load has ended,
// with a tree or without, "TW_FINISHED_LOADING_PHOTO_LIBRARYS_NOTIFICATION"
// follows with the loader as object, and the readers' reports wait in
// reports().
#pragma once

#include "TwOperationQueue.h"
#include "TwPhotoSourceReader.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

struct TwPhotoSourceReport {
    TwPhotoSourceKind kind;
    bool delivered = false;  // its tree was posted
    TwSourceReadReport read;
    std::filesystem::file_time_type readAt;  // when the read began
};

class TwPhotoSourceLoader {
public:
    TwPhotoSourceLoader();
    ~TwPhotoSourceLoader();  // cancels running readers and waits for them

    // Queues the readers; false (nothing queued) while a load is running.
    bool load(std::vector<std::unique_ptr<TwPhotoSourceReader>> readers);
    bool isLoading() const { return m_queue.isBusy(); }
    void cancel() { m_queue.cancelAllOperations(); }
    void waitUntilFinished() { m_queue.waitUntilAllOperationsAreFinished(); }
    // What the readers of the last load reported, one entry per reader that
    // ran to its end (a cancelled one reports nothing).
    std::vector<TwPhotoSourceReport> reports() const;

private:
    mutable std::mutex m_lock;
    std::vector<TwPhotoSourceReport> m_reports;
    TwOperationQueue m_queue;  // last: its threads end before the rest goes
};
