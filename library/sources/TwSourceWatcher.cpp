#include "TwSourceWatcher.h"

#include "TwUtilities.h"

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace {

struct WatchRequest {
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    fs::file_time_type readAt;
};

// File times come from the kernel's coarse clock, a tick behind the clock
// a read's start is taken from.
constexpr auto kClockTick = std::chrono::milliseconds(50);

// Whether path changed (or went) after the moment given.
bool changedSince(const fs::path& path, fs::file_time_type since) {
    std::error_code ec;
    const fs::file_time_type modified = fs::last_write_time(path, ec);
    return ec ? ec == std::errc::no_such_file_or_directory : modified + kClockTick >= since;
}

// A change in a watched folder matters when it can change the tree: a
// photo or a folder comes, goes or is renamed, or a folder's permissions
// change. Hidden entries and other files are not listed, so they do not.
bool folderChangeMatters(GFile* file, GFileMonitorEvent event) {
    switch (event) {
        case G_FILE_MONITOR_EVENT_CREATED:
        case G_FILE_MONITOR_EVENT_DELETED:
        case G_FILE_MONITOR_EVENT_MOVED_IN:
        case G_FILE_MONITOR_EVENT_MOVED_OUT:
        case G_FILE_MONITOR_EVENT_RENAMED:
        case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED:
            break;
        default:
            return false;
    }
    char* base = g_file_get_basename(file);
    const std::string name = base ? base : "";
    g_free(base);
    if (name.empty() || name.front() == '.') return false;
    const GFileType type = g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr);
    if (type == G_FILE_TYPE_DIRECTORY) return true;
    if (event == G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED) return false;
    // Gone entries have no type left: a name without an extension may
    // have been a folder.
    const bool mayBeFolder = type == G_FILE_TYPE_UNKNOWN && fs::path(name).extension().empty();
    return mayBeFolder || TwUtilities::isAllowedFileType(wxString::FromUTF8(name));
}

}  // namespace

// Everything below runs on the watcher's thread, except what the lock guards.
class TwSourceWatchState {
public:
    TwSourceWatchState(TwSourceWatcher::ChangedHandler changed, std::chrono::milliseconds quiet)
        : m_changed(std::move(changed)), m_quiet(quiet), m_context(g_main_context_new()),
          m_loop(g_main_loop_new(m_context, FALSE)) {}

    ~TwSourceWatchState() {
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    void run() {
        g_main_context_push_thread_default(m_context);
        g_main_loop_run(m_loop);
        m_stopped = true;
        for (auto& [kind, monitors] : m_monitors) drop(monitors);
        if (m_timer) {
            g_source_destroy(m_timer);
            g_source_unref(m_timer);
        }
        // Dispatch what the cancelled monitors and late requests left, so
        // nothing refers to them.
        while (g_main_context_iteration(m_context, FALSE)) {}
        g_main_context_pop_thread_default(m_context);
    }

    // Any thread: hands work to the watcher's thread.
    void post(GSourceFunc function) {
        GSource* idle = g_idle_source_new();
        g_source_set_callback(idle, function, this, nullptr);
        g_source_attach(idle, m_context);
        g_source_unref(idle);
    }

    void stop() {
        post([](gpointer self) {
            g_main_loop_quit(static_cast<TwSourceWatchState*>(self)->m_loop);
            return G_SOURCE_REMOVE;
        });
    }

    void request(TwPhotoSourceKind kind, WatchRequest request) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_requests[kind] = std::move(request);
        }
        post([](gpointer self) {
            static_cast<TwSourceWatchState*>(self)->applyRequests();
            return G_SOURCE_REMOVE;
        });
    }

private:
    struct Monitor {
        TwSourceWatchState* state;
        TwPhotoSourceKind kind;
        bool folder;
        GFileMonitor* monitor = nullptr;
    };
    using Monitors = std::map<fs::path, std::unique_ptr<Monitor>>;

    static void drop(Monitor& watch) {
        g_signal_handlers_disconnect_by_data(watch.monitor, &watch);
        g_file_monitor_cancel(watch.monitor);
        g_object_unref(watch.monitor);
    }

    void drop(Monitors& monitors) {
        for (auto& [path, watch] : monitors) drop(*watch);
        monitors.clear();
    }

    void applyRequests() {
        if (m_stopped) return;
        std::map<TwPhotoSourceKind, WatchRequest> requests;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            requests.swap(m_requests);
        }
        for (auto& [kind, request] : requests) {
            std::map<fs::path, bool> wanted;  // path -> folder
            for (const fs::path& folder : request.folders) wanted.emplace(folder, true);
            for (const fs::path& file : request.files) {
                std::error_code ec;
                if (fs::is_directory(file.parent_path(), ec)) wanted.emplace(file, false);
            }
            Monitors& monitors = m_monitors[kind];
            for (auto it = monitors.begin(); it != monitors.end();) {
                const auto found = wanted.find(it->first);
                if (found != wanted.end() && found->second == it->second->folder) {
                    wanted.erase(found);
                    ++it;
                } else {
                    drop(*it->second);
                    it = monitors.erase(it);
                }
            }
            bool missed = false;
            for (const auto& [path, folder] : wanted) {
                add(monitors, kind, path, folder);
                missed = missed || changedSince(path, request.readAt);
            }
            if (missed) changed(kind);
        }
    }

    void add(Monitors& monitors, TwPhotoSourceKind kind, const fs::path& path, bool folder) {
        GFile* file = g_file_new_for_path(path.c_str());
        GFileMonitor* monitor =
            folder ? g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr)
                   : g_file_monitor_file(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
        g_object_unref(file);
        // A folder that cannot be watched (no more watches to be had) is
        // still refreshed by View > Refresh.
        if (!monitor) return;
        auto watch = std::make_unique<Monitor>(Monitor{this, kind, folder, monitor});
        g_signal_connect(monitor, "changed", G_CALLBACK(&TwSourceWatchState::onChanged), watch.get());
        monitors.emplace(path, std::move(watch));
    }

    static void onChanged(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
        const auto* watch = static_cast<const Monitor*>(data);
        // A rename inside the folder names the old entry and the new one.
        if (watch->folder && !folderChangeMatters(file, event) && !(other && folderChangeMatters(other, event)))
            return;
        watch->state->changed(watch->kind);
    }

    // Each change starts the quiet period again.
    void changed(TwPhotoSourceKind kind) {
        m_changedKinds.insert(kind);
        if (m_timer) {
            g_source_destroy(m_timer);
            g_source_unref(m_timer);
        }
        m_timer = g_timeout_source_new(static_cast<guint>(m_quiet.count()));
        g_source_set_callback(m_timer, [](gpointer self) {
            static_cast<TwSourceWatchState*>(self)->quietAgain();
            return G_SOURCE_REMOVE;
        }, this, nullptr);
        g_source_attach(m_timer, m_context);
    }

    void quietAgain() {
        g_source_unref(m_timer);
        m_timer = nullptr;
        std::vector<TwPhotoSourceKind> kinds(m_changedKinds.begin(), m_changedKinds.end());
        m_changedKinds.clear();
        m_changed(std::move(kinds));
    }

    const TwSourceWatcher::ChangedHandler m_changed;
    const std::chrono::milliseconds m_quiet;
    GMainContext* const m_context;
    GMainLoop* const m_loop;
    std::mutex m_lock;
    std::map<TwPhotoSourceKind, WatchRequest> m_requests;  // guarded by m_lock
    std::map<TwPhotoSourceKind, Monitors> m_monitors;
    std::set<TwPhotoSourceKind> m_changedKinds;
    GSource* m_timer = nullptr;
    bool m_stopped = false;
};

TwSourceWatcher::TwSourceWatcher(ChangedHandler changed, std::chrono::milliseconds quiet)
    : m_state(std::make_unique<TwSourceWatchState>(std::move(changed), quiet)),
      m_thread([state = m_state.get()] { state->run(); }) {}

TwSourceWatcher::~TwSourceWatcher() {
    m_state->stop();
    m_thread.join();
}

void TwSourceWatcher::watch(TwPhotoSourceKind kind, std::vector<fs::path> folders, std::vector<fs::path> files,
                            fs::file_time_type readAt) {
    m_state->request(kind, WatchRequest{std::move(folders), std::move(files), readAt});
}
