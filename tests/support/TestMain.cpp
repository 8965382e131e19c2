// Test entry point: a console wx application object on the main thread, so
// CallAfter, wxThread::IsMain and the notification bus work as in the
// product; no display is needed.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <clocale>

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer every test reads the suppressions kept with the tests
// (tests/tsan.supp says why each one is there); TSAN_OPTIONS still adds to them.
extern "C" const char* __tsan_default_options() { return "suppressions=" FOLIOSET_TEST_SOURCE_DIR "/tests/tsan.supp"; }
#endif

int main(int argc, char** argv) {
    // Tests never reach the desktop's own keyring (passwords of test accounts
    // would land there); the keyring test brings a session bus of its own.
    if (!std::getenv("FOLIOSET_KEYRING_SESSION")) {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
    }
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxAppConsole());
    wxInitializer initializer(argc, argv);
    if (!initializer.IsOk()) {
        fprintf(stderr, "cannot initialise wxWidgets\n");
        return 1;
    }
    // Test output stays on stderr and never turns into a dialog.
    delete wxLog::SetActiveTarget(new wxLogStderr());
    return RUN_ALL_TESTS();
}
