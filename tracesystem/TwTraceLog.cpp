#include "TwTraceLog.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/platinfo.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

std::mutex g_instanceLock;
TwTraceLog* g_instance = nullptr;

std::mutex g_hookLock;
std::function<void(bool&, bool&, bool&)> g_keyQuery;
std::function<bool(const wxString&, const wxString&, bool)> g_messageBox;
std::function<void(int&, int&, int&)> g_screenQuery;

// The library's build date, as the compiler would give it for the release
// this log format belongs to.
constexpr const char* kBuildDate = "Jul 21 2011";

int BuildNumberFromDate(const char* date) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (std::string(date, 3) == months[i]) month = i + 1;
    }
    const int day = std::atoi(date + 4);
    const int year = std::atoi(date + 7);
    return year * 10000 + month * 100 + day;
}

wxString EnabledText(bool on) { return on ? wxString("enabled") : wxString("disabled"); }

wxString LocalTimeText() {
    char buf[64];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(buf, sizeof buf, "%X", &tm);
    return wxString::FromUTF8(buf);
}

}  // namespace

TwTraceLog* TwTraceLog::GetInstance() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    if (!g_instance) g_instance = new TwTraceLog();
    return g_instance;
}

namespace {
std::mutex g_shareLock;
int g_shareCount = 0;
bool g_shareInitialised = false;
}  // namespace

TwTraceLog* TwTraceLog::Acquire(const wxString& appName, bool skipSystemInfo) {
    std::lock_guard<std::mutex> guard(g_shareLock);
    TwTraceLog* instance = GetInstance();
    if (g_shareCount == 0 && !instance->IsInitialized()) {
        instance->Init(false, nullptr, appName, "", skipSystemInfo, false, false);
        instance->SetVerboseMode(false);
        g_shareInitialised = true;
    }
    ++g_shareCount;
    return instance;
}

void TwTraceLog::ReleaseShared() {
    std::lock_guard<std::mutex> guard(g_shareLock);
    if (g_shareCount == 0) return;
    if (--g_shareCount == 0 && g_shareInitialised) {
        g_shareInitialised = false;
        ReleaseInstance();
    }
}

int TwTraceLog::ReleaseInstance() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    if (g_instance) {
        g_instance->Release();
        delete g_instance;
        g_instance = nullptr;
    }
    return TS_OK;
}

TwTraceLog::~TwTraceLog() {
    if (m_file) std::fclose(m_file);
}

void TwTraceLog::SetKeyStateQuery(std::function<void(bool&, bool&, bool&)> query) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_keyQuery = std::move(query);
}

void TwTraceLog::SetMessageBoxHook(std::function<bool(const wxString&, const wxString&, bool)> hook) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_messageBox = std::move(hook);
}

void TwTraceLog::SetScreenInfoQuery(std::function<void(int&, int&, int&)> query) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_screenQuery = std::move(query);
}

void TwTraceLog::SetRecordListener(RecordListener listener) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_listener = std::move(listener);
    UpdateSinkFlags();
}

void TwTraceLog::SetWindowTarget(WindowTarget target) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_windowTarget = std::move(target);
    UpdateSinkFlags();
}

bool TwTraceLog::IsInitialized() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_initialized;
}

bool TwTraceLog::IsVerbose() const { return wxLog::GetVerbose(); }

bool TwTraceLog::WouldWrite(TwTraceType level) const {
    // Fatal records abort and a log that is not initialised reports the
    // misuse: both always go the full way.
    if (level == TS_FATALERROR || !m_liveFlag.load(std::memory_order_acquire)) return true;
    switch (level) {
        case TS_ERROR:
        case TS_WARNING:
        case TS_MESSAGE:
            return m_lineSinkFlag.load(std::memory_order_acquire);
        case TS_VERBOSE:
            return m_lineSinkFlag.load(std::memory_order_acquire) && wxLog::GetVerbose();
        case TS_TRACE:
            return false;
        default:
            return m_windowSinkFlag.load(std::memory_order_acquire);
    }
}

void TwTraceLog::UpdateSinkFlags() {
    m_liveFlag.store(m_initialized, std::memory_order_release);
    m_lineSinkFlag.store(m_file != nullptr || static_cast<bool>(m_listener), std::memory_order_release);
    m_windowSinkFlag.store(static_cast<bool>(m_windowTarget), std::memory_order_release);
}

wxString TwTraceLog::GetLogFilePath() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_logPath;
}

int TwTraceLog::GetBuildNumber() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_buildNumber;
}

bool TwTraceLog::CheckInit() {
    if (m_initialized) return true;
    wxLogError("TwTraceLog is not initialized");
    return false;
}

int TwTraceLog::Init(bool, wxWindow*, const wxString& appName, const wxString& logPath, bool skipSystemInfo,
                     bool forceFileLog, bool askVerbose) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_initialized) ReleaseLocked();

    m_paused = false;
    m_savedLoggingEnabled = true;
    m_windowTarget = nullptr;
    m_initialized = true;
    m_appName.clear();
    m_logPath.clear();
    m_skipSystemInfo = skipSystemInfo;

    // No wx log target is created behind our back (no pop-ups from records).
    wxLog::DontCreateOnDemand();
    m_previousTarget = wxLog::GetActiveTarget();

    m_appName = appName.empty() ? wxString("Unknown") : appName;
    m_buildNumber = BuildNumberFromDate(kBuildDate);
    m_traceMode = false;
    wxLog::SetVerbose(false);

    bool shift = false, alt = false, control = false;
    {
        std::lock_guard<std::mutex> hookGuard(g_hookLock);
        if (g_keyQuery) g_keyQuery(shift, alt, control);
    }
    const bool fileLog = forceFileLog || (shift && !alt && !control);
    if (fileLog) {
        m_logPath = !logPath.empty() ? logPath : wxGetHomeDir() + "/" + m_appName + " log.txt";
        bool verbose = true;
        if (askVerbose) {
            std::function<bool(const wxString&, const wxString&, bool)> box;
            {
                std::lock_guard<std::mutex> hookGuard(g_hookLock);
                box = g_messageBox;
            }
            const wxString text = wxGetTranslation("Saving log file at: ") + m_logPath +
                                  wxGetTranslation("\n\nRemember this location. Do you want the log to be verbose?");
            verbose = box ? box(wxGetTranslation("Saving Log"), text, true) : false;
        }
        wxLog::SetVerbose(verbose);
        // The log may hold host names and paths: only the user may read it.
        const int fd = ::open(m_logPath.utf8_str().data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            m_file = ::fdopen(fd, "w");
            if (!m_file) ::close(fd);
        }
    }
    UpdateSinkFlags();
    LogInitialInfo();
    return TS_OK;
}

int TwTraceLog::Release() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return ReleaseLocked();
}

int TwTraceLog::ReleaseLocked() {
    FlushFile();
    if (m_paused) {
        wxLog::EnableLogging(m_savedLoggingEnabled);
        m_paused = false;
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_previousTarget = nullptr;
    m_initialized = false;
    UpdateSinkFlags();
    return TS_OK;
}

void TwTraceLog::FlushFile() {
    if (m_file) std::fflush(m_file);
}

void TwTraceLog::WriteLine(TwTraceType level, const wxString& record) {
    if (m_file) {
        wxString line = LocalTimeText() + ": ";
        if (level == TS_ERROR || level == TS_FATALERROR) line += "Error: ";
        if (level == TS_WARNING) line += "Warning: ";
        line += record;
        line += "\n";
        const wxScopedCharBuffer utf8 = line.utf8_str();
        std::fwrite(utf8.data(), 1, utf8.length(), m_file);
        std::fflush(m_file);
    }
    if (m_listener) m_listener(level, record);
}

// Writes one record at a standard level, obeying pause and verbose switches.
void TwTraceLog::Write(TwTraceType level, const wxString& record) {
    if (m_paused) return;
    switch (level) {
        case TS_FATALERROR:
        case TS_ERROR:
        case TS_WARNING:
        case TS_MESSAGE:
            WriteLine(level, record);
            break;
        case TS_VERBOSE:
            if (wxLog::GetVerbose()) WriteLine(level, record);
            break;
        case TS_TRACE:
            break;
        default:
            if (m_windowTarget) m_windowTarget(static_cast<unsigned long>(level), record);
            break;
    }
}

wxString TwTraceLog::ShortFunctionName(const wxString& function) {
    wxString name = function;
    const int bracket = name.Find('(');
    if (bracket != wxNOT_FOUND) name = name.Left(bracket);
    const int blank = name.Find(' ', true);
    if (blank != wxNOT_FOUND) name = name.Mid(blank + 1);
    return name;
}

wxString TwTraceLog::ShortFileName(const wxString& file) {
    const int slash = file.Find('/', true);
    return slash == wxNOT_FOUND ? file : file.Mid(slash + 1);
}

wxString TwTraceLog::MaskUrl(const wxString& url) {
    const int schemeEnd = url.Find("://");
    if (schemeEnd == wxNOT_FOUND) return url;
    const size_t authorityStart = static_cast<size_t>(schemeEnd) + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == wxString::npos) authorityEnd = url.length();
    const wxString authority = url.substr(authorityStart, authorityEnd - authorityStart);
    const size_t at = authority.rfind('@');
    if (at == wxString::npos) return url;
    const wxString userInfo = authority.substr(0, at);
    const size_t colon = userInfo.find(':');
    const wxString user = colon == wxString::npos ? userInfo : userInfo.substr(0, colon);
    return url.substr(0, authorityStart) + user + ":***" + authority.substr(at) + url.substr(authorityEnd);
}

int TwTraceLog::LogMessage(unsigned long threadId, const wxString& file, const wxString& function, unsigned line,
                           TwTraceType level, const wxString& message) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    const wxString prefix = wxString::Format("[%lu:", threadId) + ShortFileName(file) + ":" +
                            ShortFunctionName(function) + wxString::Format(":%u]", line);
    // Records never pass through a printf-style formatter, so "%" stays as written.
    if (level == TS_FATALERROR) {
        WriteFatal(prefix, message);
        return TS_OK;
    }
    Write(level, prefix + ": " + message);
    return TS_OK;
}

void TwTraceLog::WriteFatal(const wxString& prefix, const wxString& message) {
    const wxString record = "Aborting due to faltal error at " + prefix + "\nError message: " + message +
                            "\nThread call stacks:\n" + StackDump();
    const bool wasPaused = m_paused;
    m_paused = false;
    WriteLine(TS_ERROR, record);
    FlushFile();
    std::function<bool(const wxString&, const wxString&, bool)> box;
    {
        std::lock_guard<std::mutex> hookGuard(g_hookLock);
        box = g_messageBox;
    }
    if (box) box("Aborting", message, false);
    WriteLine(TS_FATALERROR, message);
    FlushFile();
    m_paused = wasPaused;
    std::fflush(stderr);
    std::abort();
}

int TwTraceLog::SetVerboseMode(bool on) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    FlushFile();
    wxLog::SetVerbose(on);
    Write(TS_MESSAGE, "Verbose output set to " + EnabledText(on));
    return TS_OK;
}

int TwTraceLog::SetTraceMode(bool on) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    FlushFile();
    m_traceMode = on;
    Write(TS_MESSAGE, "Tracing output set to " + EnabledText(on));
    return TS_OK;
}

int TwTraceLog::EnableLogOutput(bool enable) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    if (!enable) {
        if (m_paused) {
            Write(TS_ERROR, "Unable to pause log output (already paused?)");
            return TS_ALREADY_IN_EFFECT;
        }
        Write(TS_MESSAGE, "All log output has been paused");
        FlushFile();
        m_savedLoggingEnabled = wxLog::EnableLogging(false);
        m_paused = true;
        return TS_OK;
    }
    if (!m_paused) {
        Write(TS_ERROR, "Unable to enable log output (already enabled?)");
        return TS_ALREADY_IN_EFFECT;
    }
    wxLog::EnableLogging(m_savedLoggingEnabled);
    m_paused = false;
    Write(TS_MESSAGE, "Log output has been reenabled");
    return TS_OK;
}

int TwTraceLog::MethodEntry(unsigned long threadId, const wxString& file, const wxString& function, unsigned line) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    if (m_traceMode) LogMessage(threadId, file, function, line, TS_TRACE, "Entry point");
    m_stacks[threadId].push_back(function);
    return TS_OK;
}

int TwTraceLog::MethodExit(unsigned long threadId, const wxString& file, const wxString& function, unsigned line,
                           int value, const wxString& message) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    wxString text;
    TwTraceType level = TS_TRACE;
    if (value == TS_VOID_RESULT) {
        text = message.empty() ? wxString("Returning void") : "Returning void with message: " + message;
        level = message.empty() ? TS_TRACE : TS_MESSAGE;
    } else if (value < 0) {
        text = wxString::Format("Returning with error %d", value);
        if (!message.empty()) text += " and message: " + message;
        level = TS_ERROR;
    } else {
        text = wxString::Format("Returning successfully with value %d", value);
        if (!message.empty()) text += " and message: " + message;
        level = message.empty() ? TS_TRACE : TS_MESSAGE;
    }
    LogMessage(threadId, file, function, line, level, text);

    const auto it = m_stacks.find(threadId);
    if (it != m_stacks.end()) {
        auto& stack = it->second;
        while (!stack.empty()) {
            const wxString popped = stack.back();
            stack.pop_back();
            if (popped == function) break;
        }
        if (stack.empty()) m_stacks.erase(it);
    }
    return TS_OK;
}

wxString TwTraceLog::StackDump() const {
    wxString out;
    for (const auto& [threadId, stack] : m_stacks) {
        out += wxString::Format("\tThread id %lu stack:", threadId);
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) out += "\n\t\t" + *it;
        out += "\n";
    }
    return out;
}

int TwTraceLog::GetStackString(wxString& out) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    out = StackDump();
    return TS_OK;
}

int TwTraceLog::LogStackString() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    Write(TS_MESSAGE, "Current stack status:\n" + StackDump());
    return TS_OK;
}

int TwTraceLog::LogInitialInfo() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    Write(TS_MESSAGE, m_appName + wxString::Format(" build%d", m_buildNumber) + " log started");
    Write(TS_MESSAGE, "Verbose output is " + EnabledText(wxLog::GetVerbose()));
    Write(TS_MESSAGE, "Tracing output is " + EnabledText(m_traceMode));
    int width = 0, height = 0, depth = 0;
    {
        std::lock_guard<std::mutex> hookGuard(g_hookLock);
        if (g_screenQuery) g_screenQuery(width, height, depth);
    }
    Write(TS_MESSAGE, wxString::Format("Screen resolution is %dx%d@%d", width, height, depth));
    if (!m_skipSystemInfo) {
        const wxPlatformInfo& info = wxPlatformInfo::Get();
        Write(TS_MESSAGE, m_appName + " is running on " + wxGetOsDescription() + " (" +
                              wxPlatformInfo::GetBitnessName(info.GetBitness()) + ", " +
                              wxPlatformInfo::GetEndiannessName(info.GetEndianness()) + ")");
        const auto diskLine = [this](const wxString& label, const wxString& path) {
            wxDiskspaceSize_t total = 0, free = 0;
            wxGetDiskSpace(path, &total, &free);
            const long long mb = 1048576;
            Write(TS_MESSAGE, label + path + ") is " + wxString::Format("%lld", free.GetValue() / mb) +
                                  "MB (of a total of " + wxString::Format("%lld", total.GetValue() / mb) + "MB)");
        };
        diskLine("Free disk space for working directory (", wxGetCwd());
        diskLine("Free disk space for user home directory (", wxGetHomeDir());
    }
    Write(TS_MESSAGE, "FQDN is " + wxGetFullHostName());
    Write(TS_MESSAGE, "================");
    Write(TS_ERROR, "This is a TS_ERROR or a TS_FATALERROR");
    Write(TS_WARNING, "This is a TS_WARNING");
    Write(TS_MESSAGE, "This is a TS_MESSAGE");
    Write(TS_VERBOSE, "This is a TS_VERBOSE");
    Write(TS_MESSAGE, "================");
    return TS_OK;
}

int TwTraceLog::SetLogWindowParent(wxWindow*) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!CheckInit()) return TS_NOT_INITIALIZED;
    return TS_OK;
}
