#include "HostingClientTestSupport.h"

#include "TwJsonValues.h"
#include "TwSyncEntry.h"
#include "TwTransferEngine.h"

#include <fstream>
#include <set>
#include <sstream>

namespace hosting_client_test {

namespace {
Recorder& Of(void* data) { return *static_cast<Recorder*>(data); }
}  // namespace

void Recorder::OnConnect(TwHostingResult code, unsigned long job, const wxString& text, void* data) {
    Of(data).Add('c', code, job, text);
}
void Recorder::OnTransaction(TwHostingResult code, unsigned long job, const wxString& text, void* data) {
    Of(data).Add('t', code, job, text);
}
void Recorder::OnFinished(TwHostingResult code, unsigned long job, const wxString& text, void* data) {
    Of(data).Add('f', code, job, text);
}
void Recorder::OnOutput(TwHostingResult code, unsigned long job, const wxString& text, void* data) {
    if (code != RC_PROGRESS) Of(data).Add('o', code, job, text);
}
void Recorder::OnJobStatus(int state, unsigned long job, const wxString& text, void* data) {
    Of(data).Add('s', state, job, text);
}

void Recorder::Add(char kind, int code, unsigned long job, const wxString& text) {
    Event event{kind, code, job, std::string(text.utf8_str())};
    if (onEvent) onEvent(event);
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_events.push_back(std::move(event));
    }
    m_changed.notify_all();
}

bool Recorder::WaitFor(const std::function<bool(const std::vector<Event>&)>& done, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, limit, [&] { return done(m_events); });
}

std::optional<Event> Recorder::WaitForKind(char kind, size_t skip, std::chrono::milliseconds limit) {
    std::optional<Event> found;
    WaitFor(
        [&](const std::vector<Event>& events) {
            size_t seen = 0;
            for (const Event& e : events) {
                if (e.kind != kind) continue;
                if (seen++ == skip) {
                    found = e;
                    return true;
                }
            }
            return false;
        },
        limit);
    return found;
}

std::vector<Event> Recorder::Events() {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
}

std::string Recorder::Sequence() {
    std::string out;
    for (const Event& e : Events()) {
        if (e.kind != 'c' && e.kind != 't' && e.kind != 'f') continue;
        if (!out.empty()) out += " ";
        out += std::string(1, e.kind) + std::to_string(e.code);
    }
    return out;
}

size_t Recorder::Count(char kind) {
    size_t n = 0;
    for (const Event& e : Events()) n += e.kind == kind;
    return n;
}

size_t Recorder::UploadCount() {
    std::set<unsigned long> requests;
    std::set<unsigned long> replies;
    for (const Event& e : Events()) {
        if (e.kind != 'o') continue;
        if (e.code == RC_REQUEST) requests.insert(e.job);
        if (e.code == RC_REPLY) replies.insert(e.job);
    }
    size_t n = 0;
    for (const unsigned long job : replies) n += requests.count(job) == 0;
    return n;
}

void Recorder::Clear() {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_events.clear();
}

std::unique_ptr<TwHostingClient> MakeClient(Recorder& recorder, const std::string& caFile) {
    auto client = std::make_unique<TwHostingClient>();
    TwHostingConfig config;
    config.jsonResults = true;
    client->Config(config);
    client->SetFtpWorker(nullptr, "FOLIODESK");
    client->SetCallbacks(&Recorder::OnConnect, &Recorder::OnTransaction, &Recorder::OnFinished, &recorder,
                         &Recorder::OnOutput, &Recorder::OnJobStatus);
    TwTransferEngine* engine = client->GetFtpWorker();
    engine->SetJobPause(std::chrono::milliseconds(0));
    if (!caFile.empty()) client->SetCaFile(caFile);
    return client;
}

LoginResult Login(TwHostingClient& client, Recorder& recorder, const std::string& baseUrl, const std::string& user,
                  const std::string& password) {
    LoginResult result;
    const size_t before = recorder.Count('c');
    if (client.IsConnected()) client.SetState(CS_IDLE);
    const long job = client.Connect(baseUrl + "/api/skybin/", user, password, "basic");
    if (job < 0) {
        result.code = static_cast<int>(job);
        return result;
    }
    const auto event = recorder.WaitForKind('c', before);
    if (!event) return result;
    result.code = event->code;
    result.text = event->text;
    Json::Value reply;
    if (event->code == RC_OK && TwJson::Parse(event->text, reply)) {
        for (const Json::Value& account : reply["skybin_accounts"]) {
            if (account["status"].asString() != "active") continue;
            result.accountId = account["id"].asInt();
            result.slug = account["slug"].asString();
            break;
        }
    }
    return result;
}

TwSyncRequest UploadRequest(int accountId, const std::filesystem::path& folder, unsigned syncType) {
    TwSyncRequest request;
    request.accountId = accountId;
    request.flags = HOSTING_SYNC_CLOSE_REASON_1;
    request.syncType = syncType;
    request.sourceRoot = wxString::FromUTF8(folder.string());
    request.targetRoot = "/";
    return request;
}

Event Publish(TwHostingClient& client, Recorder& recorder, int accountId, const std::filesystem::path& folder,
              std::chrono::milliseconds limit) {
    const size_t before = recorder.Count('f');
    const TwSyncRequest request = UploadRequest(accountId, folder, SYNC_LOCAL_FOLDER);
    const long job = client.StartSync(&request);
    if (job < 0) return Event{'x', static_cast<int>(job), 0, {}};
    const auto event = recorder.WaitForKind('f', before, limit);
    return event ? *event : Event{'x', -100, 0, {}};
}

std::vector<std::string> MakeSite(const std::filesystem::path& folder, int count) {
    std::vector<std::string> rels;
    std::filesystem::create_directories(folder / "images");
    auto write = [&](const std::string& rel, const std::string& bytes) {
        std::ofstream(folder / rel, std::ios::binary) << bytes;
        rels.push_back(rel);
    };
    write("index.html", "<!DOCTYPE html><html><body><h1>Home</h1></body></html>\n");
    write("style.css", "body { margin: 0; }\n");
    for (int i = 0; static_cast<int>(rels.size()) < count; ++i) {
        std::string bytes = "photo " + std::to_string(i) + "\n";
        for (int k = 0; k < 200 + i * 37; ++k) bytes += static_cast<char>((k * 31 + i) & 0xff);
        write("images/photo" + std::to_string(i) + ".jpg", bytes);
    }
    return rels;
}

void FillListFromFolder(TwSyncList& list, const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::filesystem::path rel = std::filesystem::relative(entry.path().parent_path(), folder);
        const wxString relFolder = rel == "." ? wxString() : wxString::FromUTF8("/" + rel.generic_string());
        const bool isDir = entry.is_directory();
        const wxFileName name = isDir ? wxFileName::DirName(wxString::FromUTF8(entry.path().string()))
                                      : wxFileName(wxString::FromUTF8(entry.path().string()));
        auto item = std::make_unique<TwSyncEntry>(TwSyncList::NextId(), name, isDir ? FT_FOLDER : FT_FILE, "");
        item->SetRelPath(relFolder, "");
        if (!isDir) list.AddToTotal(static_cast<int64_t>(entry.file_size()));
        list.AddFileItem(std::move(item));
    }
}

std::vector<std::string> RequestLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        for (const char* method : {"skybin-local: POST ", "skybin-local: PUT ", "skybin-local: GET "})
            if (line.rfind(method, 0) == 0) lines.push_back(line.substr(14));
    }
    return lines;
}

}  // namespace hosting_client_test
