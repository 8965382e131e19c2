// The general and page tabs of the site settings window and the controls
// they are made of. Each control tells the controller what the user did and
// then shows the controller's state again.
#include "TwSiteSettingsDialog.h"

#include "TwAccessibleName.h"
#include "TwPictureWell.h"
#include "TwSettingsChoices.h"
#include "TwSettingsTabLayout.h"
#include "TwTextArea.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace choices = TwSettingsChoices;
namespace layout = TwSettingsTabLayout;
using layout::addRow;
using layout::arrayOf;
using layout::form;
using layout::group;

// Each keystroke writes the whole text into the chosen string member of the settings through the
// controller's edit; the control is recorded with its member in m_textFields so the dialog can
// pair every text field with its setting.
wxTextCtrl* TwSiteSettingsDialog::textField(wxWindow* parent, const wxString& name, wxString TwSiteSettings::*field) {
    // Return does nothing in these fields (it would otherwise apply).
    auto* text = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    text->SetName(name);
    // wxTE_PROCESS_ENTER makes Enter an event of this field, and the empty handler swallows it so
    // it goes no further.
    text->Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
    text->Bind(wxEVT_TEXT, [this, text, field](wxCommandEvent&) {
        const wxString value = text->GetValue();
        // The value is read before edit runs, and the member pointer picks which string of the
        // settings object given by edit is replaced.
        m_controller.edit([&](TwSiteSettings& s) { s.*field = value; });
    });
    m_textFields.emplace_back(text, field);
    return text;
}

// Works as textField does for a bool member: each click writes the box's new state through edit
// and the box is recorded with its member in m_flagBoxes.
wxCheckBox* TwSiteSettingsDialog::flagBox(wxWindow* parent, const wxString& name, const wxString& label,
                                          bool TwSiteSettings::*field) {
    auto* box = new wxCheckBox(parent, wxID_ANY, label);
    box->SetName(name);
    box->Bind(wxEVT_CHECKBOX, [this, box, field](wxCommandEvent&) {
        const bool value = box->GetValue();
        m_controller.edit([&](TwSiteSettings& s) { s.*field = value; });
    });
    m_flagBoxes.emplace_back(box, field);
    return box;
}

// Unlike the other makers this field is not recorded in a list; the caller keeps the returned
// pointer. The commit member function takes the typed text and returns the number it kept.
wxTextCtrl* TwSiteSettingsDialog::numberField(wxWindow* parent, const wxString& name,
                                              int (TwSiteSettingsPanelController::*commit)(const wxString&)) {
    auto* text = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, FromDIP(wxSize(80, -1)),
                                wxTE_PROCESS_ENTER | wxTE_RIGHT);
    text->SetName(name);
    // Clamped when the value is committed, so typing passes through values
    // out of range ("1" on the way to "15").
    auto committed = [this, text, commit] {
        // ChangeValue sends no wxEVT_TEXT, so writing back the kept number starts no new edit; if
        // the controller keeps a different number than typed, the field shows the controller's
        // number.
        text->ChangeValue(wxString::Format("%d", (m_controller.*commit)(text->GetValue())));
    };
    text->Bind(wxEVT_TEXT_ENTER, [committed](wxCommandEvent&) { committed(); });
    text->Bind(wxEVT_KILL_FOCUS, [committed](wxFocusEvent& event) {
        committed();
        // Skip lets the default focus handling go on after the commit.
        event.Skip();
    });
    return text;
}

TwTextArea* TwSiteSettingsDialog::textArea(wxWindow* parent, TextArea area, const wxString& placeholder) {
    // The area has no edit handler of its own; activating it opens the text editor for that area.
    // Its name carries the enum's number, such as "textArea3".
    auto* text = new TwTextArea(parent, placeholder, [this, area] { openTextEditor(area); });
    text->SetName(wxString::Format("textArea%d", static_cast<int>(area)));
    m_areas.emplace_back(text, area);
    return text;
}

TwPictureWell* TwSiteSettingsDialog::pictureWell(wxWindow* parent, Picture picture, const wxString& name,
                                                 const wxString& defaultLabel) {
    // The well gets three actions, each a controller call for this picture followed by refresh so
    // every control shows the controller's new state.
    auto* well = new TwPictureWell(parent, name, defaultLabel,
                                   {[this, picture] {
                                        m_controller.browsePicture(picture);
                                        refresh();
                                    },
                                    [this, picture] {
                                        m_controller.useThemePicture(picture);
                                        refresh();
                                    },
                                    [this, picture] {
                                        m_controller.removePicture(picture);
                                        refresh();
                                    }});
    // The spoken title names the picture for screen readers; pages 3 and 4 share one title.
    switch (picture) {
        case Picture::Header: well->setSpokenTitle("Header picture"); break;
        case Picture::Background: well->setSpokenTitle("Background picture"); break;
        case Picture::SiteIcon: well->setSpokenTitle("Site icon"); break;
        case Picture::Page1: well->setSpokenTitle("Home page picture"); break;
        case Picture::Page3:
        case Picture::Page4: well->setSpokenTitle("Page picture"); break;
    }
    m_wells.emplace_back(well, picture);
    return well;
}

wxColourPickerCtrl* TwSiteSettingsDialog::colourPicker(wxWindow* parent, const wxString& name,
                                                       std::optional<TwColor> TwSiteSettings::*field) {
    auto* picker = new wxColourPickerCtrl(parent, wxID_ANY);
    picker->SetName(name);
    picker->Bind(wxEVT_COLOURPICKER_CHANGED, [this, picker, field](wxColourPickerEvent&) {
        const wxColour c = picker->GetColour();
        m_controller.edit([&](TwSiteSettings& s) {
            // wxColour channels run 0 to 255 and are scaled to 0 to 1 with alpha always 1: red
            // 255, green 128, blue 0 becomes 1.0, about 0.502 and 0.0. This handler only ever sets
            // a colour, never clears the optional.
            s.*field = TwColor{c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0, 1.0};
        });
    });
    m_colours.emplace_back(picker, field);
    return picker;
}

// Builds the general tab as a column of groups: site texts, photo flags, theme, header,
// background, text and site icon, each group's controls parented to its static box.
wxWindow* TwSiteSettingsDialog::buildGeneralTab(wxWindow* parent) {
    auto* panel = layout::tabPanel(parent, "generalTab");
    auto* column = new wxBoxSizer(wxVERTICAL);
    const wxSizerFlags groupFlags = wxSizerFlags().Expand().Border(wxBOTTOM, FromDIP(8));

    auto* site = group(panel, "Site");
    auto* siteForm = form(site->GetStaticBox());
    // Controls inside a wxStaticBoxSizer are made children of its static box, so box is taken
    // again for every group below.
    wxWindow* box = site->GetStaticBox();
    addRow(siteForm, box, "Site title:", textField(box, "siteTitle", &TwSiteSettings::title));
    addRow(siteForm, box, "Author:", textField(box, "author", &TwSiteSettings::author));
    addRow(siteForm, box, "Tag line:", textField(box, "tagLine", &TwSiteSettings::tagLine));
    addRow(siteForm, box, "Footer:", textField(box, "footer", &TwSiteSettings::footer));
    site->Add(siteForm, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    column->Add(site, groupFlags);

    auto* photos = group(panel, "Photos");
    box = photos->GetStaticBox();
    photos->Add(flagBox(box, "captionsFromPhotos", "Caption new photos with the &titles saved in them",
                        &TwSiteSettings::captionsFromPhotos),
                wxSizerFlags().Border(wxALL, FromDIP(4)));
    photos->Add(flagBox(box, "showPhotoDetails", "Show each photo's &date taken and camera under it",
                        &TwSiteSettings::showPhotoDetails),
                wxSizerFlags().Border(wxALL, FromDIP(4)));
    auto* bestQuality = flagBox(box, "bestQualityPhotos", "Best quality photos", &TwSiteSettings::bestQualityPhotos);
    bestQuality->SetToolTip("Keeps full colour detail in published photos; their files are larger.");
    photos->Add(bestQuality, wxSizerFlags().Border(wxALL, FromDIP(4)));
    // FromUTF8 is needed because the label contains a non-ASCII apostrophe.
    photos->Add(flagBox(box, "authorCopyrightInPhotos",
                        wxString::FromUTF8("Add the author’s copyright to photos that have none"),
                        &TwSiteSettings::authorCopyrightInPhotos),
                wxSizerFlags().Border(wxALL, FromDIP(4)));
    column->Add(photos, groupFlags);

    auto* theme = group(panel, "Theme");
    box = theme->GetStaticBox();
    // Theme names come from the controller in its order, and the choice hands back the chosen
    // name, not its index.
    m_theme = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, arrayOf(m_controller.themeNames()));
    m_theme->SetName("theme");
    // Only a choice applies a theme: it resets the theme's pictures, fonts
    // and colours.
    m_theme->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        m_controller.chooseTheme(m_theme->GetStringSelection());
        // The current tab is selected again so the whole window shows the state the new theme
        // left.
        selectTab(m_controller.tab());
    });
    m_themePicture = new wxStaticBitmap(box, wxID_ANY, wxBitmap(), wxDefaultPosition, FromDIP(wxSize(96, 68)));
    auto* themeRow = new wxBoxSizer(wxHORIZONTAL);
    themeRow->Add(m_theme, wxSizerFlags(1).CenterVertical().Border(wxRIGHT));
    themeRow->Add(m_themePicture);
    theme->Add(themeRow, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    column->Add(theme, groupFlags);

    auto* header = group(panel, "Header");
    box = header->GetStaticBox();
    header->Add(pictureWell(box, Picture::Header, "headerPicture", "Theme Logo"), wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    auto* headerForm = form(box);
    addRow(headerForm, box, "Logo text:", textField(box, "logoText", &TwSiteSettings::logoText));
    auto* alignment = new wxBoxSizer(wxHORIZONTAL);
    const char* alignments[] = {"Left", "Center", "Right"};
    // The first radio starts the group with wxRB_GROUP so the three exclude each other; its index
    // 0 to 2 goes to the controller.
    for (int item = 0; item < 3; ++item) {
        auto* radio = new wxRadioButton(box, wxID_ANY, alignments[item], wxDefaultPosition, wxDefaultSize,
                                        item == 0 ? wxRB_GROUP : 0);
        radio->SetName(wxString("align") + alignments[item]);
        radio->Bind(wxEVT_RADIOBUTTON, [this, item](wxCommandEvent&) { m_controller.setLogoAlignmentItem(item); });
        m_alignment[static_cast<std::size_t>(item)] = radio;
        alignment->Add(radio, wxSizerFlags().Border(wxRIGHT));
    }
    headerForm->Add(new wxStaticText(box, wxID_ANY, "Logo text alignment:"), wxSizerFlags().CenterVertical().Right());
    headerForm->Add(alignment);
    header->Add(headerForm, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    column->Add(header, groupFlags);

    auto* background = group(panel, "Background");
    box = background->GetStaticBox();
    background->Add(pictureWell(box, Picture::Background, "backgroundPicture", "Theme Default"),
                    wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    auto* backgroundForm = form(box);
    m_placement = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, arrayOf(choices::backgroundPlacements()));
    m_placement->SetName("placement");
    // The selection index is passed as is, so the order of backgroundPlacements must match the
    // order the controller expects.
    m_placement->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_controller.setBackgroundPlacementItem(m_placement->GetSelection()); });
    addRow(backgroundForm, box, "Placement:", m_placement);
    addRow(backgroundForm, box, "Background colour:", colourPicker(box, "backgroundColour", &TwSiteSettings::bodyBackgroundColor));
    background->Add(backgroundForm, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    column->Add(background, groupFlags);

    auto* text = group(panel, "Text");
    box = text->GetStaticBox();
    auto* textForm = form(box);
    // The font choice is created without items; none are added here.
    m_font = new wxChoice(box, wxID_ANY);
    m_font->SetName("font");
    m_font->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_controller.setFontItem(m_font->GetSelection()); });
    m_bodySize = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, arrayOf(choices::bodyFontSizes()));
    m_bodySize->SetName("bodySize");
    m_bodySize->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_controller.setBodyFontSizeItem(m_bodySize->GetSelection()); });
    m_buttonSize = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, arrayOf(choices::buttonSizes()));
    m_buttonSize->SetName("buttonSize");
    m_buttonSize->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_controller.setButtonSizeItem(m_buttonSize->GetSelection()); });
    addRow(textForm, box, "Font:", m_font);
    addRow(textForm, box, "Sizes:", m_bodySize);
    // The empty label keeps the form's label column filled so the button size sits under the body
    // size; the two choices get their own accessible names below because they share one visible
    // label.
    addRow(textForm, box, "", m_buttonSize);
    TwSetAccessibleName(m_bodySize, "Text size");
    TwSetAccessibleName(m_buttonSize, "Button size");
    addRow(textForm, box, "Text colour:", colourPicker(box, "textColour", &TwSiteSettings::bodyFontColor));
    text->Add(textForm, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    column->Add(text, groupFlags);

    auto* icon = group(panel, "Site icon");
    box = icon->GetStaticBox();
    auto* iconRow = new wxBoxSizer(wxHORIZONTAL);
    iconRow->Add(pictureWell(box, Picture::SiteIcon, "siteIcon", "Theme Icon"), wxSizerFlags(1));
    // The button takes wxID_HELP, and its click goes to the controller rather than to wxWidgets'
    // own help handling.
    auto* question = new wxButton(box, wxID_HELP, "?", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    question->SetName("faviconHelp");
    question->SetToolTip("What is a site icon?");
    TwSetAccessibleName(question, "What is a site icon?");
    question->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_controller.favQuestionClick(); });
    iconRow->Add(question, wxSizerFlags().CenterVertical());
    icon->Add(iconRow, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    column->Add(icon, groupFlags);

    layout::finishTab(panel, column);
    return panel;
}

// Builds the tab of page 1 to 4; the page's controls live in m_pages[page - 1]. Handlers capture c
// by reference, which holds because m_pages is a fixed array member living as long as the dialog.
wxWindow* TwSiteSettingsDialog::buildPageTab(wxWindow* parent, int page) {
    auto* panel = layout::tabPanel(parent, wxString::Format("page%dTab", page));
    PageControls& c = m_pages[static_cast<std::size_t>(page - 1)];
    auto* column = new wxBoxSizer(wxVERTICAL);
    const wxSizerFlags groupFlags = wxSizerFlags().Expand().Border(wxBOTTOM, FromDIP(8));

    auto* top = group(panel, wxString::Format("Page %d", page));
    wxWindow* box = top->GetStaticBox();
    c.add = new wxCheckBox(box, wxID_ANY, "Add this page to my site");
    c.add->SetName(wxString::Format("addPage%d", page));
    // Showing or hiding the page is followed by refreshPage so the page's other controls follow
    // the new state.
    c.add->Bind(wxEVT_CHECKBOX, [this, page, &c](wxCommandEvent&) {
        m_controller.setPageShown(page, c.add->GetValue());
        refreshPage(page);
    });
    c.title = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    c.title->SetName(wxString::Format("page%dTitle", page));
    c.title->Bind(wxEVT_TEXT, [this, page, &c](wxCommandEvent&) {
        const wxString typed = c.title->GetValue();
        // The controller returns the title it kept; when that differs from what was typed, the
        // field is replaced without a new text event and the caret is put back at the end.
        const wxString kept = m_controller.setPageTitle(page, typed);
        if (kept != typed) {
            c.title->ChangeValue(kept);
            c.title->SetInsertionPointEnd();
        }
    });
    // Enter and leaving the field both refresh the page, so the rest of the tab catches up with
    // the title only after typing ends.
    c.title->Bind(wxEVT_TEXT_ENTER, [this, page](wxCommandEvent&) { refreshPage(page); });
    c.title->Bind(wxEVT_KILL_FOCUS, [this, page](wxFocusEvent& event) {
        refreshPage(page);
        event.Skip();
    });
    auto* topForm = form(box);
    // The empty spacer fills the label column, putting the check box in the field column under no
    // label.
    topForm->AddSpacer(0);
    topForm->Add(c.add);
    addRow(topForm, box, "Title:", c.title);
    top->Add(topForm, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
    column->Add(top, groupFlags);

    // Adds a "Texts" group with a left and a right area, pushed into c.areas in that order; size()
    // - 2 is the left one just added.
    const auto texts = [&](TextArea left, TextArea right) {
        auto* blocks = group(panel, "Texts");
        wxWindow* b = blocks->GetStaticBox();
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        c.areas.push_back(textArea(b, left, "Left column text"));
        c.areas.push_back(textArea(b, right, "Right column text"));
        row->Add(c.areas[c.areas.size() - 2], wxSizerFlags(1).Expand().Border(wxRIGHT, FromDIP(6)));
        row->Add(c.areas.back(), wxSizerFlags(1).Expand());
        blocks->Add(row, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
        column->Add(blocks, groupFlags);
    };

    // Page 1 puts thumbnails or an image beside its texts; page 2 has its texts and the gallery;
    // pages 3 and 4 have an image or a widget and one text.
    if (page == 1) {
        texts(TextArea::Page1Left, TextArea::Page1Right);
        auto* visual = group(panel, "Beside the texts");
        box = visual->GetStaticBox();
        c.firstMode = new wxRadioButton(box, wxID_ANY, "Thumbnails", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        c.firstMode->SetName("page1Thumbnails");
        c.secondMode = new wxRadioButton(box, wxID_ANY, "Image");
        c.secondMode->SetName("page1Image");
        for (auto* radio : {c.firstMode, c.secondMode})
            radio->Bind(wxEVT_RADIOBUTTON, [this, &c](wxCommandEvent&) {
                // Both radios share this handler and read only the first, so whichever one fires,
                // true means thumbnails.
                const bool thumbnails = c.firstMode->GetValue();
                m_controller.edit([&](TwSiteSettings& s) { s.page1showThumbnails = thumbnails; });
                refreshPage(1);
            });
        // The rows field commits through commitThumbnailRows and shows the number the controller
        // keeps.
        m_thumbnailRows = numberField(box, "thumbnailRows", &TwSiteSettingsPanelController::commitThumbnailRows);
        TwSetAccessibleName(m_thumbnailRows, "Rows");
        auto* rows = new wxBoxSizer(wxHORIZONTAL);
        rows->Add(c.firstMode, wxSizerFlags().CenterVertical().Border(wxRIGHT, FromDIP(12)));
        rows->Add(new wxStaticText(box, wxID_ANY, "Rows:"), wxSizerFlags().CenterVertical().Border(wxRIGHT, FromDIP(4)));
        rows->Add(m_thumbnailRows, wxSizerFlags().CenterVertical());
        visual->Add(rows, wxSizerFlags().Border(wxALL, FromDIP(4)));
        visual->Add(c.secondMode, wxSizerFlags().Border(wxALL, FromDIP(4)));
        // The page 1 well falls back to the label "First Thumbnail" when no picture is chosen.
        c.picture = pictureWell(box, Picture::Page1, "page1Picture", "First Thumbnail");
        visual->Add(c.picture, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, FromDIP(20)));
        m_linkToGallery = new wxCheckBox(box, wxID_ANY, "Link the image to the gallery");
        m_linkToGallery->SetName("linkToGallery");
        m_linkToGallery->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            const bool link = m_linkToGallery->GetValue();
            m_controller.edit([&](TwSiteSettings& s) { s.page1linktoGallery = link; });
        });
        visual->Add(m_linkToGallery, wxSizerFlags().Border(wxALL, FromDIP(4)).Border(wxLEFT, FromDIP(20)));
        column->Add(visual, groupFlags);
    } else if (page == 2) {
        texts(TextArea::Page2Left, TextArea::Page2Right);
        auto* gallery = group(panel, "Gallery");
        box = gallery->GetStaticBox();
        auto* galleryForm = form(box);
        // Viewer styles come from the controller, thumbnail sizes from TwSettingsChoices; in both
        // the selection index goes to the controller as is.
        m_colorBox = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, arrayOf(m_controller.colorBoxItems()));
        m_colorBox->SetName("colorBox");
        m_colorBox->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_controller.setColorBoxItem(m_colorBox->GetSelection()); });
        m_thumbnailSize = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, arrayOf(choices::thumbnailSizes()));
        m_thumbnailSize->SetName("thumbnailSize");
        m_thumbnailSize->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { m_controller.setThumbnailSizeItem(m_thumbnailSize->GetSelection()); });
        m_galleryRows = numberField(box, "galleryRows", &TwSiteSettingsPanelController::commitGalleryRows);
        TwSetAccessibleName(m_galleryRows, "Rows per page");
        addRow(galleryForm, box, "Pop-up viewer style:", m_colorBox);
        addRow(galleryForm, box, "Thumbnail size:", m_thumbnailSize);
        // The rows field is added to the form directly with its own label rather than through
        // addRow.
        galleryForm->Add(new wxStaticText(box, wxID_ANY, "Rows per page:"), wxSizerFlags().CenterVertical().Right());
        galleryForm->Add(m_galleryRows);
        gallery->Add(galleryForm, wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
        column->Add(gallery, groupFlags);
    } else {
        // Any page other than 1 and 2 is taken as 3 (contact) or, otherwise, 4.
        const bool contact = page == 3;
        auto* visual = group(panel, "Image or widget");
        box = visual->GetStaticBox();
        c.firstMode = new wxRadioButton(box, wxID_ANY, "Image", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
        c.firstMode->SetName(wxString::Format("page%dImage", page));
        c.secondMode = new wxRadioButton(box, wxID_ANY, "Widget");
        c.secondMode->SetName(wxString::Format("page%dWidget", page));
        for (auto* radio : {c.firstMode, c.secondMode})
            radio->Bind(wxEVT_RADIOBUTTON, [this, page, &c](wxCommandEvent&) {
                const bool image = c.firstMode->GetValue();
                // The conditional picks page 3's or page 4's member as the target; true means
                // image, false widget.
                m_controller.edit([&](TwSiteSettings& s) { (page == 3 ? s.page3ImageorWidget : s.page4ImageorWidget) = image; });
                refreshPage(page);
            });
        c.layout = new wxChoice(box, wxID_ANY, wxDefaultPosition, wxDefaultSize, arrayOf(choices::pageLayouts()));
        c.layout->SetName(wxString::Format("page%dLayout", page));
        c.layout->Bind(wxEVT_CHOICE, [this, page, &c](wxCommandEvent&) {
            // A new layout is followed by refreshPage so the page's hint and other controls follow
            // the controller.
            m_controller.setPageLayoutItem(page, c.layout->GetSelection());
            refreshPage(page);
        });
        // The hint beside the layout choice starts empty.
        c.hint = new wxStaticText(box, wxID_ANY, wxEmptyString);
        auto* layoutRow = new wxBoxSizer(wxHORIZONTAL);
        layoutRow->Add(new wxStaticText(box, wxID_ANY, "Layout:"), wxSizerFlags().CenterVertical().Border(wxRIGHT, FromDIP(4)));
        layoutRow->Add(c.layout, wxSizerFlags().CenterVertical().Border(wxRIGHT, FromDIP(12)));
        TwSetAccessibleName(c.layout, "Layout");
        layoutRow->Add(c.hint, wxSizerFlags().CenterVertical());
        visual->Add(layoutRow, wxSizerFlags().Border(wxALL, FromDIP(4)));
        // Each mode radio is followed by its own control: the image radio by its picture well, the
        // widget radio by the HTML area.
        visual->Add(c.firstMode, wxSizerFlags().Border(wxALL, FromDIP(4)));
        c.picture = pictureWell(box, contact ? Picture::Page3 : Picture::Page4, wxString::Format("page%dPicture", page), "Theme Default");
        visual->Add(c.picture, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, FromDIP(20)));
        visual->Add(c.secondMode, wxSizerFlags().Border(wxALL, FromDIP(4)));
        c.areas.push_back(textArea(box, contact ? TextArea::Page3Widget : TextArea::Page4Widget, "Place your HTML here"));
        visual->Add(c.areas.back(), wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(4)).Border(wxLEFT, FromDIP(20)));
        column->Add(visual, groupFlags);

        auto* blocks = group(panel, "Text");
        wxWindow* b = blocks->GetStaticBox();
        // On pages 3 and 4 c.areas holds the widget area first and the text area second.
        c.areas.push_back(textArea(b, contact ? TextArea::Page3Text : TextArea::Page4Text,
                                   contact ? "Place your contact info here" : "Enter your text here"));
        blocks->Add(c.areas.back(), wxSizerFlags().Expand().Border(wxALL, FromDIP(4)));
        column->Add(blocks, groupFlags);
    }
    layout::finishTab(panel, column);
    return panel;
}
