// Start-up and termination of the application, without windows: brings the
// stores into memory in their fixed order. The command-line front end runs
// it for every command that needs the stores; the application window runs it
// before it opens.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

struct TwStartupReport {
    int themes = 0;
    std::size_t photos = 0;
    std::size_t sites = 0;
    std::size_t presets = 0;
    std::size_t accounts = 0;
    bool createdMySite = false;
    bool libraryUsable = true;  // false: the library folders could not be made or written
    // What start-up found wrong and worked around (an unreadable library.xml
    // or sites.xml kept aside, ...), for the user to read.
    std::vector<std::string> problems;
    std::string sitesSaveError;  // the new "My Site" could not be saved; empty when it was
};

class TwAppDelegate {
public:
    static constexpr const char* kFirstSiteName = "My Site";

    // 1. themes (shipped, then the resources folder refreshed, then the
    //    user's), 2. the image library (first-run seeding), 3. the sites
    //    ("My Site" created and saved when there is none), 4. the effect
    //    presets, 5. the hosting accounts.
    TwStartupReport applicationDidFinishLaunching();
    // Saves the sites store. False (with the reason in error) when it could
    // not be saved: the caller tells the user before the edits are lost.
    bool applicationShouldTerminate(std::string* error = nullptr);
    wxString getNewUID();

private:
    void refreshResourcesFolder();
};
