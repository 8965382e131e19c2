// Uploads through the transfer engine against the same uploads made by the
// curl command, both to one loopback server in the same run:
// 1,000 PUTs of 4 KB and 20 PUTs of 5 MB. Prints "ratio engine/curl ...".
// Build it in Release for meaningful numbers.
#include "TwTraceLog.h"
#include "UploadTiming.h"

#include <httplib.h>
#include <netinet/tcp.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

double RunEngine(const std::vector<fs::path>& files, const std::string& baseUrl) {
    TwTransferEngine engine;
    // No pause between jobs, so only transfer time is measured.
    engine.SetJobPause(std::chrono::milliseconds(0));
    return bench::TimeEngineUploads(engine, files, [&](TwTransferJob& job) {
        job.protocol = PROTO_HTTP;
        job.setRemoteUrl(baseUrl);
    });
}

// One curl process reads a config with three lines per file: the file to upload, its URL and an
// output that discards the server's "ok" reply.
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
    // The config path is single-quoted for the shell.
    return bench::TimeCommand("curl -s -S -K '" + config.string() + "'");
}

}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx(argc, argv);
    TwTraceLog::GetInstance()->Init(false, nullptr, "bench", "", true, false, false);
    const fs::path dir = fs::temp_directory_path() / ("engine-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    httplib::Server server;
    std::mutex portsLock;
    std::set<int> clientPorts;  // one per connection: shows connection reuse
    // Every upload path under /u/ is accepted; only the client port is recorded, under a lock
    // because requests are handled on server threads.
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
        // SO_REUSEADDR lets a rerun bind again soon after the last one.
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    // The keep-alive limit is raised far above the upload count, so the server never closes a
    // connection for having served too many requests.
    server.set_keep_alive_max_count(1000000);
    // The server binds to a free loopback port chosen at bind time.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string baseUrl = "http://127.0.0.1:" + std::to_string(port) + "/u/";

    // 1,000 files of 4,096 bytes and 20 of 5 MiB.
    const auto small = bench::MakeFiles(dir, "s", 1000, 4096);
    const auto large = bench::MakeFiles(dir, "l", 20, 5 * 1024 * 1024);
    // Best of three rounds, alternating, so that a busy machine hurts both alike.
    double engineSmall = 1e9, curlSmall = 1e9, engineLarge = 1e9, curlLarge = 1e9;
    // Each round runs all four measurements, keeping each one's minimum.
    for (int round = 0; round < 3; ++round) {
        engineSmall = std::min(engineSmall, RunEngine(small, baseUrl));
        curlSmall = std::min(curlSmall, RunCurl(small, baseUrl, dir));
        engineLarge = std::min(engineLarge, RunEngine(large, baseUrl));
        curlLarge = std::min(curlLarge, RunCurl(large, baseUrl, dir));
    }
    std::printf("engine small %.3fs, curl small %.3fs, engine large %.3fs, curl large %.3fs\n", engineSmall,
                curlSmall, engineLarge, curlLarge);
    // Three rounds of two clients each upload every file, so with 1,020 files there are 6,120
    // uploads; far fewer distinct ports than that shows reuse.
    std::printf("connections used: %zu for %zu uploads\n", clientPorts.size(), 6 * (small.size() + large.size()));
    std::printf("ratio engine/curl small: %.2f\n", engineSmall / curlSmall);
    std::printf("ratio engine/curl large: %.2f\n", engineLarge / curlLarge);

    // The server is stopped before the join, so listen_after_bind returns and the thread can end.
    server.stop();
    listener.join();
    TwTraceLog::ReleaseInstance();
    fs::remove_all(dir);
    return 0;
}
