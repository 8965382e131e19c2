#include "TwAboutBox.h"

#include "TwDataFolder.h"

#include <wx/aboutdlg.h>
#include <wx/artprov.h>
#include <wx/string.h>

wxString TwVersionLine() {
    const wxString version = FOLIOSET_VERSION;
    // The build is whatever follows the last dot, so "0.1.0" gives "0". A version without a dot
    // shows the whole string as its build, because AfterLast returns everything when the character
    // is absent.
    return wxString::Format("Version: %s build: %s", version, version.AfterLast('.'));
}

void TwShowAboutBox(wxWindow* parent) {
    wxAboutDialogInfo info;
    info.SetName(TwDataFolder::kApplicationName);
    info.SetVersion(FOLIOSET_VERSION, TwVersionLine());
    info.SetDescription("Turns your photos into a small four-page website and publishes it.");
    info.SetCopyright(wxString("(C) ") + TwDataFolder::kMakerFolder);
    info.SetIcon(wxArtProvider::GetIcon("folioset", wxART_FRAME_ICON, wxSize(128, 128)));
    wxAboutBox(info, parent);
}
