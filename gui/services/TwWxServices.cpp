/*
 * Implements the app's dialog, clipboard and launching services with wx, parenting each dialog on
 * m_parent. Clipboard reads hold a wxClipboardLocker for the call and return an empty result when
 * it cannot be opened.
 */
#include "TwWxServices.h"

#include "TwAlertDialogs.h"
#include "TwDataFolder.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filedlg.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <set>

void TwWxServices::alert(const wxString& title, const wxString& message) { TwShowAlert(m_parent, title, message); }

bool TwWxServices::confirm(const wxString& title, const wxString& message, const wxString& action) {
    return TwAskToConfirm(m_parent, title, message, action);
}

std::vector<std::filesystem::path> TwWxServices::chooseImageFiles(const std::vector<wxString>& extensions,
                                                                  const std::filesystem::path& startFolder) {
    // One pattern per extension; the list repeats some in other cases.
    std::set<wxString> unique;
    // The set drops repeats and also sorts: {"jpg", "JPG", "jpg"} gives "*.JPG;*.jpg".
    for (const wxString& ext : extensions) unique.insert("*." + ext);
    wxString patterns;
    for (const wxString& pattern : unique) patterns += (patterns.empty() ? "" : ";") + pattern;
    wxFileDialog dialog(m_parent, "Add Photos", TwPathToString(startFolder), wxEmptyString,
                        "Photos|" + patterns + "|All files|*", wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    std::vector<std::filesystem::path> files;
    // Cancelling gives an empty list, the same as choosing nothing.
    if (dialog.ShowModal() != wxID_OK) return files;
    wxArrayString paths;
    dialog.GetPaths(paths);
    for (const wxString& path : paths) files.push_back(TwStringToPath(path));
    return files;
}

std::vector<std::filesystem::path> TwWxServices::filePaths() {
    std::vector<std::filesystem::path> files;
    wxClipboardLocker locker;
    // A failed lock, no file list on the clipboard or a failed read each give an empty list.
    if (!locker || !wxTheClipboard->IsSupported(wxDF_FILENAME)) return files;
    wxFileDataObject data;
    if (!wxTheClipboard->GetData(data)) return files;
    for (const wxString& path : data.GetFilenames()) files.push_back(TwStringToPath(path));
    return files;
}

namespace {
// Image data as browsers and image editors copy it, in the order tried.
constexpr std::pair<const char*, const char*> kPictureTypes[] = {
    {"image/png", "png"}, {"image/jpeg", "jpg"}, {"image/webp", "webp"},
    {"image/gif", "gif"}, {"image/tiff", "tif"}, {"image/bmp", "bmp"},
};
}  // namespace

bool TwWxServices::holdsPhotos() {
    wxClipboardLocker locker;
    if (!locker) return false;
    // A copied file list counts as photos without its files being checked.
    if (wxTheClipboard->IsSupported(wxDF_FILENAME)) return true;
    for (const auto& [type, extension] : kPictureTypes) {
        if (wxTheClipboard->IsSupported(wxDataFormat(type))) return true;
    }
    return false;
}

std::optional<TwClipboardPicture> TwWxServices::picture() {
    wxClipboardLocker locker;
    if (!locker) return std::nullopt;
    // Types are tried in kPictureTypes order; a type that is offered but reads empty is skipped
    // for the next one.
    for (const auto& [type, extension] : kPictureTypes) {
        const wxDataFormat format(type);
        if (!wxTheClipboard->IsSupported(format)) continue;
        wxCustomDataObject data(format);
        if (!wxTheClipboard->GetData(data) || data.GetSize() == 0) continue;
        // The bytes are copied into a string before data goes out of scope, paired with the
        // extension listed for the type.
        return TwClipboardPicture{std::string(static_cast<const char*>(data.GetData()), data.GetSize()), extension};
    }
    return std::nullopt;
}

bool TwWxServices::openFile(const std::filesystem::path& file) {
    return wxLaunchDefaultApplication(TwPathToString(file));
}

bool TwWxServices::openWebAddress(const wxString& address) {
    // Only addresses TwIsWebAddress accepts are opened; any other gives false without launching.
    return TwIsWebAddress(address) && wxLaunchDefaultBrowser(address);
}

bool TwWxServices::openPageInBrowser(const wxString& fileAddress) {
    return fileAddress.StartsWith("file://") && wxLaunchDefaultBrowser(fileAddress);
}

std::optional<wxString> TwWxServices::askSiteName(const wxString& preset) {
    wxTextEntryDialog dialog(m_parent, "Name your new site:", "New Site", preset);
    // Cancelling gives nullopt; OK gives the text as typed, even when it is empty.
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.GetValue();
}
