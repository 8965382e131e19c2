// The about window: name, version and build, what the program does.
#pragma once

class wxWindow;
class wxString;

// "Version: 0.1.0 build: 0": the build is the version's last component.
wxString TwVersionLine();
void TwShowAboutBox(wxWindow* parent);
