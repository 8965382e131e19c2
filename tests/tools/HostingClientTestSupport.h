// Helpers of the client tests: a recorder of the client's callbacks that a
// test waits on (with a hard bound), a client set up as the application sets
// it up, and small site folders.
#pragma once

#include "TwHostingClient.h"

#include <json/value.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace hosting_client_test {

struct Event {
    char kind;  // 'c' connect, 't' transaction, 'f' finished, 'o' output, 's' job status
    int code;
    unsigned long job;
    std::string text;
};

class Recorder {
public:
    static void OnConnect(TwHostingResult code, unsigned long job, const wxString& text, void* data);
    static void OnTransaction(TwHostingResult code, unsigned long job, const wxString& text, void* data);
    static void OnFinished(TwHostingResult code, unsigned long job, const wxString& text, void* data);
    static void OnOutput(TwHostingResult code, unsigned long job, const wxString& text, void* data);
    static void OnJobStatus(int state, unsigned long job, const wxString& text, void* data);

    // Waits until `done` holds for the events seen so far; false after `limit`.
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for the next event of `kind` after the first `skip` of that kind.
    std::optional<Event> WaitForKind(char kind, size_t skip = 0,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<Event> Events();
    // The events of the callbacks the application acts on (c, t, f), in order.
    std::string Sequence();
    size_t Count(char kind);
    // Upload transfers seen: replies of jobs that were not messages.
    size_t UploadCount();
    void Clear();
    // Called with each event while it is recorded (on the engine's thread).
    std::function<void(const Event&)> onEvent;

private:
    void Add(char kind, int code, unsigned long job, const wxString& text);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};

// A client configured as the application configures it, with its engine
// tuned for tests (no pause between jobs).
std::unique_ptr<TwHostingClient> MakeClient(Recorder& recorder, const std::string& caFile = {});

struct LoginResult {
    int code = -100;
    std::string text;
    int accountId = -1;
    std::string slug;
};
// Connects and waits for the connect callback.
LoginResult Login(TwHostingClient& client, Recorder& recorder, const std::string& baseUrl, const std::string& user,
                  const std::string& password);

// Starts an upload of `folder` (list filled from the folder) and waits for
// the finished callback; its code, or -100 when it never came.
Event Publish(TwHostingClient& client, Recorder& recorder, int accountId, const std::filesystem::path& folder,
              std::chrono::milliseconds limit = std::chrono::seconds(20));
// The same with the list the caller prepared with EditFileList.
TwSyncRequest UploadRequest(int accountId, const std::filesystem::path& folder, unsigned syncType);

// A site folder of `count` small files: index.html, style.css, and photos in
// images/ (relative paths returned).
std::vector<std::string> MakeSite(const std::filesystem::path& folder, int count);
// Adds the entries of `folder` to `list` as the application does.
void FillListFromFolder(TwSyncList& list, const std::filesystem::path& folder);

// Lines "skybin-local: METHOD path status" of a stand-in log.
std::vector<std::string> RequestLines(const std::string& log);

}  // namespace hosting_client_test
