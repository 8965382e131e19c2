/*
 * Writes the upload test files and times two ways of moving them: jobs queued on a
 * TwTransferEngine, and a shell command. TimeEngineUploads makes one put job per file and points
 * each job's client value at a Tally on its own stack. It points each callback at OnReport, queues
 * every job, then blocks on the tally's condition variable. OnReport ignores reports that are not
 * final and counts finished and failed jobs under the tally's mutex. The last counted job wakes
 * the waiter.
 */
#include "UploadTiming.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace bench {

namespace {

struct Tally {
    std::mutex lock;
    std::condition_variable ended;
    int expected = 0;
    int finished = 0;
    int failed = 0;
};

void OnReport(unsigned long, void* data) {
    auto* job = static_cast<TwTransferJob*>(data);
    const TwJobState state = job->getState();
    if (!IsFinalState(state)) return;
    // The tally sits in clientValue's place: see TimeEngineUploads.
    auto* tally = reinterpret_cast<Tally*>(job->clientValue);
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(tally->lock);
        // Any final state other than STATE_DONE counts as a failure; the bool adds 0 or 1.
        tally->failed += state != STATE_DONE;
        // The pre-increment compares the new count, so with three files it is the third final
        // report that sets last.
        last = ++tally->finished == tally->expected;
    }
    // Only the last job wakes the waiting thread: a wake-up per job would
    // put a thread switch into every upload that curl does not pay.
    if (last) tally->ended.notify_all();
}

}  // namespace

std::vector<fs::path> MakeFiles(const fs::path& dir, const std::string& prefix, int count, size_t size) {
    std::vector<fs::path> files;
    // Every file holds the same `size` bytes of 'z'; a size of 0 writes empty files.
    const std::string content(size, 'z');
    for (int i = 0; i < count; ++i) {
        // With prefix "up" and i = 2 the file is dir/up2.bin.
        files.push_back(dir / (prefix + std::to_string(i) + ".bin"));
        // The temporary stream closes at the end of the statement, so each file is complete before
        // the next is made.
        std::ofstream(files.back(), std::ios::binary) << content;
    }
    return files;
}

double TimeEngineUploads(TwTransferEngine& engine, const std::vector<fs::path>& files,
                         const std::function<void(TwTransferJob&)>& prepare) {
    Tally tally;
    // With no files, expected is 0 and the wait below returns at once, so the time is near zero.
    tally.expected = static_cast<int>(files.size());
    // The clock starts before the jobs are built, so job setup is part of the measured time.
    const auto start = Clock::now();
    for (const fs::path& file : files) {
        auto* job = new TwTransferJob(engine.TakeJobNumber(), nullptr, OPT_NONE);
        job->taskType = TASK_PUT;
        job->confirm = CONFIRM_NONE;
        job->serverId = 1;
        job->remoteName = wxString::FromUTF8(file.filename().string());
        job->localPath = wxString::FromUTF8(file.string());
        job->clientValue = reinterpret_cast<long>(&tally);
        // OnReport receives the job itself as its data and casts it back.
        job->callbackData = job;
        job->callback = &OnReport;
        // prepare runs after the common fields are set, so it can override any of them.
        prepare(*job);
        engine.AddJob(job);
    }
    std::unique_lock<std::mutex> guard(tally.lock);
    // The predicate covers spurious wake-ups and the case where the last job ends before this wait
    // starts.
    tally.ended.wait(guard, [&] { return tally.finished == tally.expected; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (tally.failed) std::fprintf(stderr, "engine: %d uploads failed\n", tally.failed);
    return seconds;
}

double TimeCommand(const std::string& command) {
    const auto start = Clock::now();
    // A non-zero exit status is only reported; the elapsed time is returned anyway.
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "command failed: %s\n", command.c_str());
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace bench
