// Entry point of the windowed tests: a GUI application object on a display
// (Xvfb in CI), so frames, dialogs and the UI action simulator work.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>

#include <wx/debug.h>

int main(int argc, char** argv) {
    // Tests never reach the desktop's own keyring (passwords of test accounts
    // would land there); the keyring and accessibility tests bring a session
    // bus of their own.
    if (!std::getenv("FOLIOSET_KEYRING_SESSION") && !std::getenv("FOLIOSET_ACCESSIBILITY_BUS")) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Without a display the tests skip themselves (scripts/test runs them
    // under Xvfb); listing them needs none.
    if (::testing::GTEST_FLAG(list_tests) || (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))) {
        if (!::testing::GTEST_FLAG(list_tests)) std::fprintf(stderr, "no display: the windowed tests are skipped\n");
        return RUN_ALL_TESTS();
    }
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot initialise the windowed wxWidgets\n");
        return 1;
    }
    wxInitAllImageHandlers();
    // A failed wx assertion ends the run with its message instead of
    // waiting for someone to answer a dialog.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        std::fprintf(stderr, "wx assertion failed at %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()),
                     line, static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                     static_cast<const char*>(msg.utf8_str()));
        std::abort();
    });
    delete wxLog::SetActiveTarget(new wxLogStderr());
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
