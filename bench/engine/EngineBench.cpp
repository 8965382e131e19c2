// Uploads through the transfer engine against the same uploads made by the
// curl command, both to one loopback server in the same run:
// 1,000 PUTs of 4 KB and 20 PUTs of 5 MB. Prints "ratio engine/curl ...".
// Build it in Release for meaningful numbers.
#include "FtpWorkerEngine.h"
#include "TraceSystem.h"

#include <httplib.h>
#include <netinet/tcp.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct Tally {
    std::mutex lock;
    std::condition_variable ended;
    int expected = 0;
    int done = 0;
    int failed = 0;
};

void OnReport(unsigned long, void* data) {
    auto* job = static_cast<ftpWorkerMsg*>(data);
    const StateType state = job->getState();
    if (!IsFinalState(state)) return;
    // The tally sits in clientValue's place: see RunEngine.
    auto* tally = reinterpret_cast<Tally*>(job->clientValue);
    bool last = false;
    {
        std::lock_guard<std::mutex> guard(tally->lock);
        (state == STATE_DONE ? tally->done : tally->failed)++;
        last = tally->done + tally->failed == tally->expected;
    }
    // Only the last job wakes the waiting thread: a wake-up per job would
    // put a thread switch into every upload that curl does not pay.
    if (last) tally->ended.notify_all();
}

double RunEngine(const std::vector<fs::path>& files, const std::string& baseUrl) {
    FtpWorkerEngine engine;
    engine.SetJobPause(std::chrono::milliseconds(0));
    Tally tally;
    tally.expected = static_cast<int>(files.size());
    const auto start = Clock::now();
    for (const fs::path& file : files) {
        auto* job = new ftpWorkerMsg(engine.TakeJobNumber(), nullptr, OPT_NONE);
        job->taskType = TASK_PUT;
        job->protocol = PROTO_HTTP;
        job->confirm = CONFIRM_NONE;
        job->serverId = 1;
        job->setRemoteUrl(baseUrl);
        job->remoteName = file.filename().string();
        job->localPath = file.string();
        job->clientValue = reinterpret_cast<long>(&tally);
        job->callbackData = job;
        job->callback = &OnReport;
        engine.AddJob(job);
    }
    std::unique_lock<std::mutex> guard(tally.lock);
    tally.ended.wait(guard, [&] { return tally.done + tally.failed == tally.expected; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (tally.failed) std::fprintf(stderr, "engine: %d uploads failed\n", tally.failed);
    return seconds;
}

double RunCurl(const std::vector<fs::path>& files, const std::string& baseUrl, const fs::path& dir) {
    const fs::path config = dir / "curl.cfg";
    {
        std::ofstream out(config);
        for (const fs::path& file : files) {
            out << "upload-file = \"" << file.string() << "\"\n";
            out << "url = \"" << baseUrl << file.filename().string() << "\"\n";
            out << "output = \"/dev/null\"\n";
        }
    }
    const std::string command = "curl -s -S -K '" + config.string() + "'";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<fs::path> MakeFiles(const fs::path& dir, const std::string& prefix, int count, size_t size) {
    std::vector<fs::path> files;
    const std::string content(size, 'z');
    for (int i = 0; i < count; ++i) {
        files.push_back(dir / (prefix + std::to_string(i) + ".bin"));
        std::ofstream(files.back(), std::ios::binary) << content;
    }
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx(argc, argv);
    TraceSystem::GetInstance()->Init(false, nullptr, "bench", "", true, false, false);
    const fs::path dir = fs::temp_directory_path() / ("engine-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    httplib::Server server;
    std::mutex portsLock;
    std::set<int> clientPorts;  // one per connection: shows connection reuse
    server.Put(R"(/u/(.*))", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard<std::mutex> guard(portsLock);
            clientPorts.insert(request.remote_port);
        }
        response.set_content("ok", "text/plain");
    });
    // Without TCP_NODELAY each small reply waits for a delayed ACK.
    server.set_socket_options([](socket_t sock) {
        const int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    server.set_keep_alive_max_count(1000000);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/u/";

    const auto small = MakeFiles(dir, "s", 1000, 4096);
    const auto large = MakeFiles(dir, "l", 20, 5 * 1024 * 1024);
    // Best of three rounds, alternating, so that a busy machine hurts both alike.
    double engineSmall = 1e9, curlSmall = 1e9, engineLarge = 1e9, curlLarge = 1e9;
    for (int round = 0; round < 3; ++round) {
        engineSmall = std::min(engineSmall, RunEngine(small, baseUrl));
        curlSmall = std::min(curlSmall, RunCurl(small, baseUrl, dir));
        engineLarge = std::min(engineLarge, RunEngine(large, baseUrl));
        curlLarge = std::min(curlLarge, RunCurl(large, baseUrl, dir));
    }
    std::printf("engine small %.3fs, curl small %.3fs, engine large %.3fs, curl large %.3fs\n", engineSmall,
                curlSmall, engineLarge, curlLarge);
    std::printf("connections used: %zu for %zu uploads\n", clientPorts.size(), 6 * (small.size() + large.size()));
    std::printf("ratio engine/curl small: %.2f\n", engineSmall / curlSmall);
    std::printf("ratio engine/curl large: %.2f\n", engineLarge / curlLarge);

    server.stop();
    listener.join();
    TraceSystem::ReleaseInstance();
    fs::remove_all(dir);
    return 0;
}
