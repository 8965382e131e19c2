// Start-up of the site subsystem: the theme registry (shipped themes, then
// the user's) and the shared site collection from the data folder's
// sites.xml. Start-up and every command-line command call it.
#pragma once

#include <filesystem>
#include <string>

struct TwSiteStoreLoad {
    int themes = 0;           // themes in the registry
    bool sitesRead = false;   // sites.xml was read (false when missing or unreadable)
    std::string problem;      // why an existing sites.xml could not be read
    std::filesystem::path keptCopy;  // where the unreadable file was copied to; empty: no copy could be made
};

// The theme registry: shipped themes, then the user's; returns the count.
int TwLoadThemes();
// The shared site collection from the data folder's sites.xml.
TwSiteStoreLoad TwLoadSites();

// Loads the themes and the sites. An existing sites.xml that cannot be read
// is copied to "sites.xml.unreadable" (-2, -3, ... when an earlier copy is
// there) first, so that the next save (which writes a clean file) loses
// nothing; problem and keptCopy tell the caller.
TwSiteStoreLoad TwLoadThemesAndSites();
