// The sheets of the publishing flow: saving (progress and Cancel),
// uploading (status list, progress by files and bytes, Cancel and Retry),
// and the two endings, view the site or upgrade a full account. Each draws
// what the controller says and hands it the buttons.
#pragma once

#include <wx/dialog.h>

class TwPublishController;
class wxButton;
class wxGauge;
class wxListBox;
class wxStaticText;

class TwSavingDialog : public wxDialog {
public:
    TwSavingDialog(wxWindow* parent, TwPublishController& controller);
    void update();

private:
    TwPublishController& m_controller;
    wxStaticText* m_label;
    wxGauge* m_gauge;
    wxButton* m_cancel;
};

class TwUploadingDialog : public wxDialog {
public:
    TwUploadingDialog(wxWindow* parent, TwPublishController& controller);
    void update();
    wxListBox* statusList() const { return m_lines; }

private:
    TwPublishController& m_controller;
    wxStaticText* m_communicating;
    wxListBox* m_lines;
    wxGauge* m_gauge;
    wxStaticText* m_figures;
    wxButton* m_retry;
    wxButton* m_cancel;
};

// The view-site sheet (the site's address, "View Site" and "Not Now") or the
// quota sheet ("Upgrade" and "Cancel").
class TwPublishEndDialog : public wxDialog {
public:
    enum class Kind { ViewSite, Quota };
    TwPublishEndDialog(wxWindow* parent, TwPublishController& controller, Kind kind);
};
