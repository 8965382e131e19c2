// The desktop services the main window asks for, behind small interfaces:
// the window gives wx implementations, tests give scripted ones.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class TwAlerts {
public:
    virtual ~TwAlerts() = default;
    // The message's first sentence is its main one (TwAlertText); the title
    // names the window, which GNOME does not show. "OK" only.
    virtual void alert(const wxString& title, const wxString& message) = 0;
    // The action names the button that goes ahead ("Delete Site"), the other
    // is "Cancel"; true for the action.
    virtual bool confirm(const wxString& title, const wxString& message, const wxString& action) = 0;
};

class TwFileChooser {
public:
    virtual ~TwFileChooser() = default;
    // Several files of the given extensions, starting in the folder (none:
    // the dialog's own choice); empty when cancelled.
    virtual std::vector<std::filesystem::path> chooseImageFiles(const std::vector<wxString>& extensions,
                                                                const std::filesystem::path& startFolder) = 0;
};

// Image data as an image editor or a browser copies it, with the file
// name extension of its type ("png", "jpg", ...).
struct TwClipboardPicture {
    std::string bytes;
    std::string extension;
};

class TwClipboard {
public:
    virtual ~TwClipboard() = default;
    // The file names on the clipboard; empty for any other content.
    virtual std::vector<std::filesystem::path> filePaths() = 0;
    // Whether there is something Paste would add, without reading it.
    virtual bool holdsPhotos() { return !filePaths().empty(); }
    // The picture on the clipboard; none when it holds no image data.
    virtual std::optional<TwClipboardPicture> picture() = 0;
};

class TwUrlOpener {
public:
    virtual ~TwUrlOpener() = default;
    virtual bool openFile(const std::filesystem::path& file) = 0;
    // Only ever called with http or https addresses.
    virtual bool openWebAddress(const wxString& address) = 0;
    // A page of the program's own (a file:// address) in the default browser.
    virtual bool openPageInBrowser(const wxString& fileAddress) = 0;
};

class TwSiteNamePrompt {
public:
    virtual ~TwSiteNamePrompt() = default;
    // The typed name; none when cancelled.
    virtual std::optional<wxString> askSiteName(const wxString& preset) = 0;
};

struct TwPlatformServices {
    TwAlerts& alerts;
    TwFileChooser& files;
    TwClipboard& clipboard;
    TwUrlOpener& urls;
    TwSiteNamePrompt& siteName;
};

// True for http:// and https:// addresses with a host: the only addresses
// from outside (the service, stored data) that are opened in a browser.
bool TwIsWebAddress(const wxString& address);
