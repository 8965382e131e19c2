/*
 * A panel with a sunken picture box, a label that ellipsizes in the middle, and three buttons
 * whose clicks call the Actions given at construction. show remembers the data and label last
 * shown, so repeated calls only touch what changed, and scales the picture down to fit the box.
 * setSpokenTitle gives screen readers a name for the picture and describes each button in terms of
 * it, and later label changes update the picture's description.
 */
#include "TwPictureWell.h"

#include "TwAccessibleName.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace {

// The box size in device-independent pixels; FromDIP scales it for the screen in use.
const wxSize kWell(120, 64);

}  // namespace

TwPictureWell::TwPictureWell(wxWindow* parent, const wxString& name, const wxString& defaultLabel, Actions actions)
    : wxPanel(parent) {
    // The panel's name also prefixes the button names: a well named "header" has buttons
    // "headerChoose", "headerDefault" and "headerRemove".
    SetName(name);
    const wxSize well = FromDIP(kWell);
    m_picture = new wxStaticBitmap(this, wxID_ANY, wxBitmap(), wxDefaultPosition, well, wxBORDER_SUNKEN);
    m_picture->SetMinSize(well);
    m_label = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxST_ELLIPSIZE_MIDDLE);
    m_choose = new wxButton(this, wxID_ANY, "Choose...");
    m_choose->SetName(name + "Choose");
    m_default = new wxButton(this, wxID_ANY, defaultLabel);
    m_default->SetName(name + "Default");
    m_remove = new wxButton(this, wxID_ANY, "Remove");
    m_remove->SetName(name + "Remove");
    // Each handler keeps its own copy of the function, so the Actions value need not outlive the
    // panel.
    m_choose->Bind(wxEVT_BUTTON, [f = actions.choose](wxCommandEvent&) { f(); });
    m_default->Bind(wxEVT_BUTTON, [f = actions.useDefault](wxCommandEvent&) { f(); });
    m_remove->Bind(wxEVT_BUTTON, [f = actions.remove](wxCommandEvent&) { f(); });

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {m_choose, m_default, m_remove}) buttons->Add(button, wxSizerFlags().Border(wxRIGHT, FromDIP(4)));
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_label, wxSizerFlags().Expand().Border(wxBOTTOM, FromDIP(4)));
    right->Add(buttons);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_picture, wxSizerFlags().Border(wxRIGHT));
    row->Add(right, wxSizerFlags(1).CenterVertical());
    SetSizer(row);
}

void TwPictureWell::setSpokenTitle(const wxString& title) {
    m_title = title;
    TwSetAccessibleName(m_picture, title, m_label->GetLabel());
    TwSetAccessibleDescription(m_choose, "Choose a file for the " + title.Lower());
    TwSetAccessibleDescription(m_default, "Use this for the " + title.Lower());
    TwSetAccessibleDescription(m_remove, "Remove the " + title.Lower());
}

void TwPictureWell::show(const TwPngData& picture, const wxString& label) {
    if (m_label->GetLabel() != label) {
        m_label->SetLabel(label);
        // Once a title has been set, the picture's spoken description follows every label change.
        if (!m_title.empty()) TwSetAccessibleDescription(m_picture, label);
    }
    // Decoding is skipped when the data compares equal to what is already shown.
    if (picture == m_shown) return;
    m_shown = picture;
    wxBitmap bitmap;
    // Empty data, or a PNG that does not decode, leaves the box blank.
    if (picture) {
        wxMemoryInputStream stream(picture->data(), picture->size());
        wxImage image(stream, wxBITMAP_TYPE_PNG);
        if (image.IsOk()) {
            // Four pixels are held back for the sunken border.
            const wxSize well = FromDIP(kWell) - wxSize(4, 4);
            // The scale is capped at 1, so small pictures are never enlarged. A 400x200 PNG in a
            // 116x60 area gives min(1, 0.29, 0.3) = 0.29, which is 116x58.
            const double scale = std::min({1.0, static_cast<double>(well.x) / image.GetWidth(),
                                           static_cast<double>(well.y) / image.GetHeight()});
            // max(1, ...) keeps a very thin picture from scaling down to zero pixels.
            image.Rescale(std::max(1, static_cast<int>(image.GetWidth() * scale)),
                          std::max(1, static_cast<int>(image.GetHeight() * scale)), wxIMAGE_QUALITY_HIGH);
            bitmap = wxBitmap(image);
        }
    }
    m_picture->SetBitmap(bitmap);
    // The new label or bitmap may change the row's size, so the panel lays itself out again.
    Layout();
}

void TwPictureWell::enableButtons(bool choose, bool useDefault, bool remove) {
    m_choose->Enable(choose);
    m_default->Enable(useDefault);
    m_remove->Enable(remove);
}
