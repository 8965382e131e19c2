// The desktop services of the main window on wxGTK: message dialogs, the
// open dialog, the clipboard, the default browser and viewer, the site-name
// dialog. Dialogs are modal on the given parent.
#pragma once

#include "TwPlatformServices.h"

class wxWindow;

class TwWxServices : public TwAlerts,
                     public TwFileChooser,
                     public TwClipboard,
                     public TwUrlOpener,
                     public TwSiteNamePrompt {
public:
    explicit TwWxServices(wxWindow* parent = nullptr) : m_parent(parent) {}
    void setParent(wxWindow* parent) { m_parent = parent; }
    TwPlatformServices services() { return TwPlatformServices{*this, *this, *this, *this, *this}; }

    void alert(const wxString& title, const wxString& message) override;
    bool confirm(const wxString& title, const wxString& message, const wxString& action) override;
    std::vector<std::filesystem::path> chooseImageFiles(const std::vector<wxString>& extensions,
                                                        const std::filesystem::path& startFolder) override;
    std::vector<std::filesystem::path> filePaths() override;
    bool holdsPhotos() override;
    std::optional<TwClipboardPicture> picture() override;
    bool openFile(const std::filesystem::path& file) override;
    bool openWebAddress(const wxString& address) override;
    bool openPageInBrowser(const wxString& fileAddress) override;
    std::optional<wxString> askSiteName(const wxString& preset) override;

private:
    wxWindow* m_parent;
};
