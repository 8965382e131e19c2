// Scripted desktop services for the main window's controller: alerts are
// recorded and answered from a list, the open dialog, clipboard and name
// prompt return what the test put there.
#pragma once

#include "TwPlatformServices.h"

#include <deque>
#include <string>
#include <vector>

// Stands in for all five platform service interfaces at once, so a test can hand one object
// wherever TwPlatformServices is needed through services(). Alerts and confirmations are both
// appended to alerts as title and message pairs. confirm and askSiteName take answers from the
// front of their queues and fall back to true (OK) and nullopt (Cancel) once a queue is empty. The
// open dialog records its start folder and extensions and returns chosenFiles, and the clipboard
// returns whatever the test stored. Every open call is logged in opened as a UTF-8 string and
// reports success, and countAlerts counts recorded messages equal to the given text, whatever
// their titles.
struct ScriptedServices : TwAlerts, TwFileChooser, TwClipboard, TwUrlOpener, TwSiteNamePrompt {
    std::vector<std::pair<wxString, wxString>> alerts;  // every alert and confirmation shown
    std::deque<bool> confirmAnswers;                     // empty: OK
    std::vector<std::filesystem::path> chosenFiles;
    std::vector<wxString> offeredExtensions;              // by the last open dialog
    std::vector<std::filesystem::path> startFolders;      // of every open dialog
    std::vector<std::filesystem::path> clipboardFiles;
    std::optional<TwClipboardPicture> clipboardPicture;
    std::deque<std::optional<wxString>> typedNames;      // empty: Cancel
    std::vector<std::string> opened;

    void alert(const wxString& title, const wxString& message) override { alerts.emplace_back(title, message); }
    bool confirm(const wxString& title, const wxString& message, const wxString&) override {
        alerts.emplace_back(title, message);
        if (confirmAnswers.empty()) return true;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    std::vector<std::filesystem::path> chooseImageFiles(const std::vector<wxString>& extensions,
                                                        const std::filesystem::path& startFolder) override {
        offeredExtensions = extensions;
        startFolders.push_back(startFolder);
        return chosenFiles;
    }
    std::vector<std::filesystem::path> filePaths() override { return clipboardFiles; }
    std::optional<TwClipboardPicture> picture() override { return clipboardPicture; }
    bool openFile(const std::filesystem::path& file) override {
        opened.push_back(file.string());
        return true;
    }
    bool openWebAddress(const wxString& address) override {
        opened.push_back(std::string(address.utf8_str()));
        return true;
    }
    bool openPageInBrowser(const wxString& fileAddress) override {
        opened.push_back(std::string(fileAddress.utf8_str()));
        return true;
    }
    std::optional<wxString> askSiteName(const wxString&) override {
        if (typedNames.empty()) return std::nullopt;
        auto name = typedNames.front();
        typedNames.pop_front();
        return name;
    }
    TwPlatformServices services() { return TwPlatformServices{*this, *this, *this, *this, *this}; }
    std::size_t countAlerts(const wxString& message) const {
        std::size_t n = 0;
        for (const auto& [title, text] : alerts) n += text == message;
        return n;
    }
};
