// Start-up and termination of the application, without windows: brings the
// stores into memory in their fixed order. The command-line front end runs
// it for every command that needs the stores; the application window runs it
// before it opens.
#pragma once

#include <wx/string.h>

#include <cstddef>

struct TwStartupReport {
    int themes = 0;
    std::size_t photos = 0;
    std::size_t sites = 0;
    std::size_t presets = 0;
    std::size_t accounts = 0;
    bool createdMySite = false;
    bool libraryUsable = true;  // false: the library folders could not be made or written
};

class TwAppDelegate {
public:
    static constexpr const char* kFirstSiteName = "My Site";

    // 1. themes (shipped, then the resources folder refreshed, then the
    //    user's), 2. the image library (first-run seeding), 3. the sites
    //    ("My Site" created and saved when there is none), 4. the effect
    //    presets, 5. the hosting accounts.
    TwStartupReport applicationDidFinishLaunching();
    // Saves the sites store; the quit may go on.
    bool applicationShouldTerminate();
    wxString getNewUID();

private:
    void refreshResourcesFolder();
};
