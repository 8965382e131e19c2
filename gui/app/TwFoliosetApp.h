// The desktop program: one window per data folder, the start-up steps
// before it opens, the trace log switched on by Shift held at launch.
#pragma once

#include <wx/app.h>

#include <memory>

class TwInstanceChannel;
class TwMainFrame;

class TwFoliosetApp : public wxApp {
public:
    TwFoliosetApp();
    ~TwFoliosetApp() override;

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

private:
    void startTraceLog();

    wxString m_dataDir;
    bool m_trace = false;
    bool m_verbose = false;
    bool m_ownsTrace = false;
    std::unique_ptr<TwInstanceChannel> m_channel;
    TwMainFrame* m_frame = nullptr;
};
