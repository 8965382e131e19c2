/*
 * Small builders shared by the settings tabs. They make a vertically scrolling panel, titled group
 * boxes, and a two-column grid whose control column grows. addRow pairs a label with a control and
 * names the control for screen readers. finishTab wraps the finished column in a border and sizes
 * the scroll area to it.
 */
#include "TwSettingsTabLayout.h"

#include "TwAccessibleName.h"

#include <wx/pickerbase.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace TwSettingsTabLayout {

wxArrayString arrayOf(const std::vector<wxString>& items) {
    wxArrayString array;
    for (const wxString& item : items) array.Add(item);
    return array;
}

wxScrolledWindow* tabPanel(wxWindow* parent, const wxString& name) {
    auto* panel = new wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxTAB_TRAVERSAL);
    panel->SetName(name);
    // Vertical steps are 12 DIP, and a horizontal rate of 0 turns off horizontal scrolling.
    panel->SetScrollRate(0, panel->FromDIP(12));
    return panel;
}

wxStaticBoxSizer* group(wxWindow* parent, const wxString& title) { return new wxStaticBoxSizer(wxVERTICAL, parent, title); }

wxFlexGridSizer* form(wxWindow* parent) {
    // Sets 8 DIP between the columns and 6 DIP between rows; only the control column takes extra
    // width.
    auto* grid = new wxFlexGridSizer(2, parent->FromDIP(wxSize(8, 6)));
    grid->AddGrowableCol(1, 1);
    return grid;
}

void addRow(wxFlexGridSizer* grid, wxWindow* parent, const wxString& label, wxWindow* control) {
    auto* text = new wxStaticText(parent, wxID_ANY, label);
    grid->Add(text, wxSizerFlags().CenterVertical().Right());
    // wx does not tie a label to the control beside it: the control is named
    // after it for screen readers ("Text colour:" names the colour button).
    wxString name = wxStripMenuCodes(label);
    // wxStripMenuCodes drops the mnemonic, so "&Text colour:" becomes "Text colour:", and removing
    // the colon gives "Text colour".
    if (name.EndsWith(":")) name.RemoveLast();
    // For a picker, the name and the label link go on its inner control rather than its wrapper.
    auto* picker = dynamic_cast<wxPickerBase*>(control);
    wxWindow* named = picker ? picker->GetPickerCtrl() : control;
    if (!name.empty()) TwSetAccessibleName(named, name);
    TwLabelFor(text, named);
    grid->Add(control, wxSizerFlags().Expand().CenterVertical());
}

void finishTab(wxScrolledWindow* panel, wxBoxSizer* column) {
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(column, wxSizerFlags(1).Expand().Border(wxALL, panel->FromDIP(8)));
    panel->SetSizer(outer);
    // FitInside sets the virtual size from the sizer so that the scrollbars match the content.
    panel->FitInside();
}

}  // namespace TwSettingsTabLayout
