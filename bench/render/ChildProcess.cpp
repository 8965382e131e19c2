/*
 * Spawns argv[0] by its exact path with this process's environment and waits for it. Spawn or wait
 * failure returns the default ChildRun: ok false and zero time.
 */
#include "ChildProcess.h"

#include <chrono>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

ChildRun runChild(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return run;
    int status = 0;
    rusage usage{};
    // wait4 returns the child's own resource usage; on Linux, ru_maxrss is its peak resident size
    // in KiB.
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    // A signal or a nonzero exit both count as failure.
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}
