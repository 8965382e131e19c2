// The per-user data folder and its sub-folders. Each path is built on first
// use, kept for the run, and created with its parents when missing. A folder
// that cannot be created is reported once; later file operations fail in
// the part that performs them.
#pragma once

#include <wx/string.h>

#include <filesystem>

class TwDataFolder {
public:
    static std::filesystem::path getApplicationSupportDirectoryAsURL();
    static wxString getApplicationSupportDirectoryAsString();
    static std::filesystem::path getApplicationDirectoryAsURL();
    static wxString getApplicationDirectoryAsString();
    static std::filesystem::path getApplicatioSitesDirectoryAsURL();
    static wxString getApplicationSitesDirectoryAsString();
    static std::filesystem::path getApplicatioPhotosDirectoryAsURL();
    static wxString getApplicationPhotosDirectoryAsString();
    static std::filesystem::path getApplicationTempDirectoryAsURL();
    static wxString getApplicationTempDirectoryAsString();
    static std::filesystem::path getApplicationResourcesDirectoryAsURL();
    static wxString getApplicationResourcesDirectoryAsString();
    static wxString getApplicationResourcesLogosDirectoryAsString();
    static wxString getApplicationResourcesBackgroundsDirectoryAsString();
    static wxString getApplicationResourcesFavIconsDirectoryAsString();

    // The folder the data folder would be in by default:
    // $XDG_DATA_HOME/Tarnwick Software/Folioset (or ~/.local/share/...).
    static std::filesystem::path defaultLocation();
    // Chooses the data folder for the rest of the run (the --data-dir option,
    // tests). Empty means: FOLIOSET_DATA_DIR, else the default location.
    static void setLocation(const std::filesystem::path& folder);

    static constexpr const char* kApplicationName = "Folioset";
    static constexpr const char* kMakerFolder = "Tarnwick Software";
};

// Converts between paths and wxString (UTF-8 on disk).
wxString TwPathToString(const std::filesystem::path& path);
std::filesystem::path TwStringToPath(const wxString& text);
