#include "TwFoliosetApp.h"

#include "TwAppDelegate.h"
#include "TwDataFolder.h"
#include "TwDataFolderLock.h"
#include "TwIcons.h"
#include "TwImageLibrary.h"
#include "TwInstanceChannel.h"
#include "TwMainFrame.h"
#include "TwSiteCollection.h"
#include "TwTraceLog.h"

#include <wx/cmdline.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdio>

TwFoliosetApp::TwFoliosetApp() = default;
TwFoliosetApp::~TwFoliosetApp() = default;

void TwFoliosetApp::OnInitCmdLine(wxCmdLineParser& parser) {
    wxApp::OnInitCmdLine(parser);
    parser.AddOption("", "data-dir", "the data folder to use (default: FOLIOSET_DATA_DIR, else ~/.local/share/...)");
    parser.AddSwitch("", "trace", "write the trace log file (as when Shift is held at launch)");
    parser.AddSwitch("", "verbose", "with --trace: write verbose records too");
}

bool TwFoliosetApp::OnCmdLineParsed(wxCmdLineParser& parser) {
    if (!wxApp::OnCmdLineParsed(parser)) return false;
    parser.Found("data-dir", &m_dataDir);
    m_trace = parser.Found("trace");
    m_verbose = parser.Found("verbose");
    return true;
}

// The trace log's file is written for runs started with Shift held (and
// neither Alt nor Ctrl): the key state is read once, here, and kept for
// whoever starts the log later in the run.
void TwFoliosetApp::startTraceLog() {
    const bool shift = wxGetKeyState(WXK_SHIFT) && !wxGetKeyState(WXK_ALT) && !wxGetKeyState(WXK_CONTROL);
    TwTraceLog::SetKeyStateQuery([shift](bool& s, bool& a, bool& c) {
        s = shift;
        a = c = false;
    });
    TwTraceLog::SetMessageBoxHook([](const wxString& caption, const wxString& text, bool yesNo) {
        const int answer = wxMessageBox(text, caption, yesNo ? (wxYES_NO | wxICON_QUESTION) : wxOK);
        return answer == wxYES || answer == wxOK;
    });
    TwTraceLog::SetScreenInfoQuery([](int& w, int& h, int& depth) {
        const wxRect area = wxDisplay(0u).GetGeometry();
        w = area.width;
        h = area.height;
        depth = wxDisplayDepth();
    });
    if (!shift && !m_trace) {
        // Records go to the terminal only; no log file.
        TwTraceLog::Acquire(TwDataFolder::kApplicationName, true);
        m_sharesTrace = true;
        return;
    }
    // Held Shift asks whether the log should be verbose; --verbose says so.
    TwTraceLog* log = TwTraceLog::GetInstance();
    log->Init(false, nullptr, TwDataFolder::kApplicationName, wxEmptyString, true, m_trace, shift && !m_trace);
    if (m_trace) log->SetVerboseMode(m_verbose);
    m_ownsTrace = true;
}

bool TwFoliosetApp::OnInit() {
    if (!wxApp::OnInit()) return false;
    SetAppName(TwDataFolder::kApplicationName);
    SetAppDisplayName(TwDataFolder::kApplicationName);
    SetVendorName(TwDataFolder::kMakerFolder);
    if (!m_dataDir.empty()) TwDataFolder::setLocation(TwStringToPath(m_dataDir));
    wxInitAllImageHandlers();
    TwInstallIconProvider();

    m_channel = std::make_unique<TwInstanceChannel>(TwDataFolder::getApplicationSupportDirectoryAsURL());
    if (m_channel->raiseRunningInstance()) {
        std::fprintf(stderr, "Folioset is already running on this data folder; its window was brought to the front.\n");
        return false;
    }
    m_channel->listen([this] {
        CallAfter([this] {
            if (m_frame) m_frame->raiseToFront();
        });
    });

    // Diagnostics go to the terminal; what the user must know is shown by
    // the window's own alerts, once.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    startTraceLog();
    // Held for the whole run: no other program changes the data folder meanwhile.
    m_lock = std::make_unique<TwDataFolderLock>(TwDataFolder::getApplicationSupportDirectoryAsURL());
    if (!m_lock->held()) {
        wxMessageBox(wxString::FromUTF8(m_lock->message()), "Oh no!", wxOK | wxICON_ERROR);
        return false;
    }
    const TwStartupReport report = TwAppDelegate().applicationDidFinishLaunching();
    m_frame = new TwMainFrame(TwImageLibrary::sharedInstance(), *TwSiteCollection::sharedSingleton());
    m_frame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == m_frame) m_frame = nullptr;
        event.Skip();
    });
    SetTopWindow(m_frame);
    m_frame->Show();
    // What start-up set aside, once the window is there to show it.
    CallAfter([this, report] {
        if (m_frame) m_frame->controller().showStartupProblems(report);
    });
    if (!report.libraryUsable) {
        CallAfter([this] {
            wxMessageBox("The photo library's folder cannot be written, so photos cannot be added. Check that " +
                             TwPathToString(TwImageLibrary::sharedInstance().folders().library) + " is writable.",
                         "Oh no!", wxOK | wxICON_WARNING, m_frame);
        });
    }
    return true;
}

int TwFoliosetApp::OnExit() {
    TwImageLibrary::sharedInstance().waitForWorker();
    m_channel.reset();
    m_lock.reset();
    if (m_sharesTrace) TwTraceLog::ReleaseShared();
    if (m_ownsTrace) TwTraceLog::ReleaseInstance();
    return wxApp::OnExit();
}
