/*
 * Opens the platform's file-open dialog for a single existing picture and returns its path, or
 * nothing when it is cancelled.
 */
#include "TwWxImageFilePicker.h"

#include "TwDataFolder.h"

#include <wx/filedlg.h>

#include <set>

std::optional<std::filesystem::path> TwWxImageFilePicker::chooseImageFile(const std::filesystem::path& folder,
                                                                          const std::vector<wxString>& extensions) {
    std::set<wxString> unique;
    // The set drops duplicates and sorts the patterns: {"png", "jpg", "png"} becomes
    // "*.jpg;*.png".
    for (const wxString& ext : extensions) unique.insert("*." + ext);
    wxString patterns;
    for (const wxString& pattern : unique) patterns += (patterns.empty() ? "" : ";") + pattern;
    wxFileDialog dialog(m_parent, "Choose a Picture", TwPathToString(folder), wxEmptyString,
                        "Pictures|" + patterns + "|All files|*", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancel, or closing the dialog, gives std::nullopt, not an empty path.
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return TwStringToPath(dialog.GetPath());
}
