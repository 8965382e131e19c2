// Publishing a generated 20-photo site (12-megapixel photos) to the local
// stand-in, as the application does (adapter, client, engine with the
// application's transfer settings), against the same files put to the same
// stand-in by one curl process on one reused connection after the same
// protocol steps (connect, user information, manifest pages; close after).
// Prints the times, "ratio publish/curl: X", the connections each side
// opened, and the republish of the unchanged site against the same curl run.
// Then the same site goes to a local sshd (see ServerPublishBench.h) and to
// a local Ceph gateway (see ObjectStorePublishBench.h).
// Build it in Release for meaningful numbers; the machine's load is printed.
#include "BenchSite.h"
#include "ObjectStorePublishBench.h"
#include "ServerPublishBench.h"
#include "SkybinLocalHarness.h"
#include "TwAccountListRequest.h"
#include "TwAppSettings.h"
#include "TwDataFolder.h"
#include "TwHostingMessageFactory.h"
#include "TwHostingMessageIds.h"
#include "TwHostingUrls.h"
#include "TwJsonValues.h"
#include "TwReplyParser.h"
#include "TwSiteGenerator.h"
#include "TwUploadAdapter.h"
#include "TwUploadListener.h"

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 3;
constexpr const char* kPassword = "bench-password";

using bench::seconds;

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The client ends of the TCP connections to `port` the kernel still knows
// (open or in TIME_WAIT): their local ports.
std::set<int> clientPortsTo(int port) {
    std::set<int> ports;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote;
            fields >> slot >> local >> remote;
            const auto portOf = [](const std::string& address) {
                return std::stoi(address.substr(address.rfind(':') + 1), nullptr, 16);
            };
            if (portOf(remote) == port) ports.insert(portOf(local));
            // The server's end of a connection the client closed first.
            if (portOf(local) == port && portOf(remote) != 0) ports.insert(portOf(remote));
        }
    }
    return ports;
}

class BenchGui : public TwUploadListener {
public:
    void UploadFinished() override { end(true, {}); }
    void FileUploaded(const char*) override {}
    void uploadError(const char* text) override { end(false, text ? text : ""); }

    // Waits for the end of the upload; false with the error text.
    bool wait(std::string& error) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_over; });
        m_over = false;
        error = m_error;
        return m_ok;
    }

private:
    void end(bool ok, const std::string& error) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_over = true;
            m_ok = ok;
            m_error = error;
        }
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_over = false;
    bool m_ok = false;
    std::string m_error;
};

// The user's hosting account, as adding the account learns it.
long postLocationOf(const std::string& user) {
    TwAccountListRequest request;
    if (request.refreshAccountData(wxString::FromUTF8(user), kPassword) != "success") return -1;
    return TwJson::GetInt(request.getStreamsDict()[0], "id", -1);
}

// One publish through the application's adapter; the time, or -1.
double publish(const std::string& user, const fs::path& site) {
    const long location = postLocationOf(user);
    BenchGui gui;
    TwUploadAdapter adapter;
    adapter.Init(&gui);
    std::string error;
    bool ok = false;
    const double time = seconds([&] {
        adapter.StartTransfer(user, kPassword, location, site.string());
        ok = gui.wait(error);
    });
    adapter.Release();
    if (!ok) std::fprintf(stderr, "publish failed: %s\n", error.c_str());
    return ok ? time : -1;
}

// The same protocol steps by hand, the uploads by one curl process.
class CurlPeer {
public:
    CurlPeer(std::string baseUrl, std::string user) : m_baseUrl(std::move(baseUrl)), m_user(std::move(user)) {
        m_options.user = m_user;
        m_options.password = kPassword;
        m_factory.Init("FOLIODESK", "0.1", "", "", "");
        m_built = TwBuildHostingUrl(wxString::FromUTF8(m_baseUrl + "/api/skybin/"), "", false, wxString(), wxString());
    }

    // The time of the whole publish, or -1.
    double run(const fs::path& site, const fs::path& work) {
        TwSyncList list;
        fillList(list, site, site);
        return seconds([&] {
            Json::Value reply;
            if (!send(m_factory.MakeConnectMsg(), HOSTING_MSG_CONNECT, reply)) return fail("connect");
            m_actions.Replace(reply);
            m_factory.SetSessionId(TwJson::GetString(reply, "session_id"));
            if (!send(m_factory.MakeFetchUserInfoMsg(), HOSTING_MSG_USER_INFO, reply)) return fail("user information");
            const Json::Value account = reply["skybin_accounts"][0];
            const int accountId = TwJson::GetInt(account, "id", -1);
            m_built = TwBuildHostingUrl(wxString::FromUTF8(TwJson::GetString(account, "api_url")), "", false, wxString(),
                                        wxString());
            m_factory.SetSyncContext("/", false);
            m_factory.ClearLastPage();
            std::ofstream config(work / "curl.cfg");
            config << "user = \"" << m_user << ":" << kPassword << "\"\n"
                   << "header = \"Expect:\"\n";
            size_t uploads = 0;
            while (!m_factory.IsLastPage()) {
                const std::string page =
                    m_factory.MakeManifestMsg(list, TwHostingMessageFactory::kManifestPageSize, accountId, list.GetTotal());
                if (!send(page, HOSTING_MSG_MANIFEST, reply)) return fail("manifest");
                for (const Json::Value& file : reply["files"]) {
                    if (TwJson::GetInt(file, "upload_code", 0) == 0) continue;
                    const TwSyncEntry* item = list.FindFileItemById(TwJson::GetUInt64(file, "id", 0));
                    if (!item) return fail("manifest entry");
                    config << "upload-file = \"" << item->GetFullPath().utf8_str() << "\"\n"
                           << "url = \"" << TwJson::GetString(file, "upload_url") << "\"\n"
                           << "output = \"/dev/null\"\n";
                    ++uploads;
                }
            }
            config.close();
            if (uploads > 0 && std::system(("curl -s -S -f -K '" + (work / "curl.cfg").string() + "'").c_str()) != 0)
                return fail("curl");
            if (!send(m_factory.MakeCloseSessionMsg(1), HOSTING_MSG_CLOSE_SESSION, reply)) return fail("close");
        });
    }

    bool failed() const { return m_failed; }

private:
    void fail(const char* step) {
        std::fprintf(stderr, "curl peer failed at: %s\n", step);
        m_failed = true;
    }

    bool send(const std::string& text, int messageId, Json::Value& reply) {
        const skybin_test::HttpReply answer =
            skybin_test::PostMessage(std::string(m_actions.MessageUrl(m_built, messageId).utf8_str()) + "/", text,
                                     m_options);
        TwReplyParser parser;
        if (answer.curlCode != 0 || !parser.Parse(answer.body) || !parser.SetRoot("response")) return false;
        reply = parser.GetRoot();
        return TwJson::GetString(reply, "status") == "success";
    }

    // As the adapter lists the folder: folders and files, relative folders.
    static void fillList(TwSyncList& list, const fs::path& folder, const fs::path& root) {
        TwUploadAdapter lister;
        lister.GetFileListToUpload(&list, folder.string(), root.string());
    }

    std::string m_baseUrl;
    std::string m_user;
    skybin_test::HttpOptions m_options;
    TwHostingMessageFactory m_factory;
    TwActionMap m_actions;
    wxString m_built;
    bool m_failed = false;
};

}  // namespace

int main(int argc, char** argv) {
    // The server upload hands its engine's reports to the main loop.
    wxApp::SetInstance(new wxAppConsole());
    wxInitializer wx(argc, argv);
    std::printf("load average at start: %s\n", loadAverage().c_str());
    const fs::path work = bench::prepareRun("publish");
    const std::vector<TwSitePhotoRef> records = bench::makePhotos(work);
    TwSite site("Bench Publish");
    TwSiteGenerator exporter(site, records);
    if (!exporter.generate().done()) {
        std::fprintf(stderr, "generation failed\n");
        return 1;
    }
    const fs::path folder = TwStringToPath(site.settings().outputDir);
    size_t files = 0;
    uintmax_t bytes = 0, largest = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        bytes += entry.file_size();
        largest = std::max<uintmax_t>(largest, entry.file_size());
    }
    std::printf("site: %zu files, %.1f MB, largest %.0f KB\n", files, bytes / 1e6, largest / 1e3);

    // A fresh account per run and side, so that every first run uploads everything.
    std::vector<std::string> args = {"--root", (work / "service").string()};
    for (int round = 0; round < kRounds; ++round)
        for (const char* side : {"app", "curl"})
            args.insert(args.end(), {"--user", std::string(side) + std::to_string(round) + "@example.com:" + kPassword});
    skybin_test::SkybinLocal server(args);
    if (!server.Started()) {
        std::fprintf(stderr, "skybin-local did not start\n");
        return 1;
    }
    TwAppSettings::sharedInstance()->set(TwAppSettings::kServiceAPIBaseURL, wxString::FromUTF8(server.BaseUrl() + "/api/skybin/"));
    TwAppSettings::sharedInstance()->set(TwAppSettings::kServiceAccountHostURL, wxString::FromUTF8(server.BaseUrl()));

    double ours = 1e9, again = 1e9, peer = 1e9;
    size_t ourConnections = 0, peerConnections = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string suffix = std::to_string(round) + "@example.com";
        std::set<int> before = clientPortsTo(server.Port());
        const double first = publish("app" + suffix, folder);
        std::set<int> after = clientPortsTo(server.Port());
        size_t opened = 0;
        for (const int port : after) opened += before.count(port) == 0;
        ourConnections = std::max(ourConnections, opened);
        const double second = publish("app" + suffix, folder);

        CurlPeer curl(server.BaseUrl(), "curl" + suffix);
        before = clientPortsTo(server.Port());
        const double peerTime = curl.run(folder, work);
        after = clientPortsTo(server.Port());
        opened = 0;
        for (const int port : after) opened += before.count(port) == 0;
        peerConnections = std::max(peerConnections, opened);
        if (first < 0 || second < 0 || curl.failed()) return 1;
        ours = std::min(ours, first);
        again = std::min(again, second);
        peer = std::min(peer, peerTime);
        std::printf("round %d: publish %.3f s, republish %.3f s, curl %.3f s\n", round + 1, first, second, peerTime);
    }
    std::printf("publish %.3f s, curl %.3f s (best of %d)\n", ours, peer, kRounds);
    std::printf("connections: publish %zu, curl peer %zu (its protocol steps included)\n", ourConnections,
                peerConnections);
    std::printf("ratio publish/curl: %.2f\n", ours / peer);
    std::printf("republish unchanged %.3f s against the curl run %.3f s\n", again, peer);
    std::printf("ratio republish/curl: %.2f\n", again / peer);
    server.Stop();
    const bool serverRows =
        bench::runServerRows(folder, work, kRounds) && bench::runSessionLimitedRows(folder, work, kRounds);
    const bool objectStoreRows = bench::runObjectStoreRows(folder, work, kRounds);
    std::printf("load average at end: %s\n", loadAverage().c_str());
    std::error_code ec;
    fs::remove_all(work, ec);
    return serverRows && objectStoreRows ? 0 : 1;
}
