// How the tabs of the site settings window are laid out: a scrolled panel
// holding one column of titled groups, each with a form of labelled rows.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

class wxBoxSizer;
class wxFlexGridSizer;
class wxScrolledWindow;
class wxStaticBoxSizer;
class wxWindow;

namespace TwSettingsTabLayout {

wxArrayString arrayOf(const std::vector<wxString>& items);
// A scrolled tab holding one column of groups.
wxScrolledWindow* tabPanel(wxWindow* parent, const wxString& name);
wxStaticBoxSizer* group(wxWindow* parent, const wxString& title);
// Two columns: labels on the left, controls filling the right.
wxFlexGridSizer* form(wxWindow* parent);
void addRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxWindow* control);
// Puts the column into the tab with a border and lets it scroll.
void finishTab(wxScrolledWindow* panel, wxBoxSizer* column);

}  // namespace TwSettingsTabLayout
