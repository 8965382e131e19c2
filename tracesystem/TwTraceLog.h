// TwTraceLog: the diagnostic log of the service libraries (transfer engine,
// hosting client, upload adapter). One process-wide instance; every call is
// serialised by one recursive lock. Records are formatted with the calling
// thread, source file, function and line, and written straight to the
// trace log's own sinks (the log file and an optional listener), so records
// from worker threads never wait for the main thread.
#pragma once

#include <wx/string.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

class wxWindow;
class wxLog;

enum TwTraceType {
    TS_FATALERROR = 0,
    TS_ERROR = 1,
    TS_WARNING = 2,
    TS_MESSAGE = 3,
    TS_VERBOSE = 5,
    TS_TRACE = 7,
};

// Result codes shared by every TwTraceLog operation.
constexpr int TS_OK = 0;
constexpr int TS_NOT_INITIALIZED = -14998;
constexpr int TS_ALREADY_IN_EFFECT = -14999;
constexpr int TS_VOID_RESULT = -15000;

class TwTraceLog {
public:
    // Receives every record that is written: level and the record text
    // ("[tid:file:function:line]: message").
    using RecordListener = std::function<void(TwTraceType, const wxString&)>;
    // Receives records of the levels 4, 6 and above 7 (the log-window target).
    using WindowTarget = std::function<void(unsigned long level, const wxString& text)>;

    static TwTraceLog* GetInstance();
    static int ReleaseInstance();
    // Shared use by several owners: the first Acquire initialises the log
    // when nobody has, the last ReleaseShared releases it only if Acquire
    // initialised it. Releasing one owner never releases it under another.
    static TwTraceLog* Acquire(const wxString& appName, bool skipSystemInfo);
    static void ReleaseShared();

    int Init(bool unused, wxWindow* parent, const wxString& appName, const wxString& logPath,
             bool skipSystemInfo, bool forceFileLog, bool askVerbose);
    int Release();

    int LogMessage(unsigned long threadId, const wxString& file, const wxString& function,
                   unsigned line, TwTraceType level, const wxString& message);
    int SetVerboseMode(bool on);
    int SetTraceMode(bool on);
    int EnableLogOutput(bool enable);
    int MethodEntry(unsigned long threadId, const wxString& file, const wxString& function, unsigned line);
    int MethodExit(unsigned long threadId, const wxString& file, const wxString& function, unsigned line,
                   int value, const wxString& message);
    int GetStackString(wxString& out);
    int LogStackString();
    int LogInitialInfo();
    int SetLogWindowParent(wxWindow* parent);

    bool IsInitialized() const;
    bool IsVerbose() const;
    // Without taking the lock: false only when a record at `level` would be
    // dropped anyway (no sink takes it), so a caller can skip formatting it.
    bool WouldWrite(TwTraceType level) const;
    wxString GetLogFilePath() const;
    int GetBuildNumber() const;

    // Hooks supplied by the GUI. Without them: Shift "not held", no message
    // boxes, screen size 0x0@0.
    static void SetKeyStateQuery(std::function<void(bool& shift, bool& alt, bool& control)> query);
    static void SetMessageBoxHook(std::function<bool(const wxString& caption, const wxString& text, bool yesNo)> hook);
    static void SetScreenInfoQuery(std::function<void(int& w, int& h, int& depth)> query);

    void SetRecordListener(RecordListener listener);
    void SetWindowTarget(WindowTarget target);

    // "scheme://user:pass@host/..." becomes "scheme://user:***@host/...";
    // every URL that may carry credentials is logged through this.
    static wxString MaskUrl(const wxString& url);
    // The function and file shortening rules of a record.
    static wxString ShortFunctionName(const wxString& function);
    static wxString ShortFileName(const wxString& file);

private:
    TwTraceLog() = default;
    ~TwTraceLog();
    TwTraceLog(const TwTraceLog&) = delete;
    TwTraceLog& operator=(const TwTraceLog&) = delete;

    int ReleaseLocked();
    // Mirrors the sinks into the lock-free flags WouldWrite reads; called
    // under the lock whenever a sink or the initialisation changes.
    void UpdateSinkFlags();
    void Write(TwTraceType level, const wxString& record);
    void WriteLine(TwTraceType level, const wxString& record);
    void FlushFile();
    bool CheckInit();
    wxString StackDump() const;
    void WriteFatal(const wxString& prefix, const wxString& message);

    mutable std::recursive_mutex m_lock;
    bool m_initialized = false;
    wxLog* m_previousTarget = nullptr;
    bool m_paused = false;
    bool m_savedLoggingEnabled = true;
    wxString m_logPath;
    wxString m_appName;
    int m_buildNumber = 0;
    std::map<unsigned long, std::vector<wxString>> m_stacks;
    WindowTarget m_windowTarget;
    bool m_traceMode = false;
    bool m_skipSystemInfo = false;
    std::FILE* m_file = nullptr;
    RecordListener m_listener;
    std::atomic<bool> m_liveFlag{false};
    std::atomic<bool> m_lineSinkFlag{false};
    std::atomic<bool> m_windowSinkFlag{false};
};

// Convenience for callers: fills in thread id, file, function and line.
#define TS_LOG(level, message)                                                                      \
    TwTraceLog::GetInstance()->LogMessage(wxThread::GetCurrentId(), __FILE__, __PRETTY_FUNCTION__, \
                                          __LINE__, (level), (message))
