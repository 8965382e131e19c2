/*
 * Owns the editor's parts and ties them to one shared draft. open() starts the draft and lets each
 * part bring its settings into range within a single edit. apply() checks that a page is on,
 * writes the draft into the site, closes editing and saves the collection. cancel() keeps only the
 * selected tab.
 */
#include "TwSiteSettingsPanelController.h"

#include "TwPlatformServices.h"
#include "TwSettingsChoices.h"
#include "TwSite.h"
#include "TwSiteCollection.h"

#include <algorithm>

namespace {

constexpr const char* kNoPagesTitle = "Oops!";
constexpr const char* kNoPagesText =
    "You have don't have any pages in your site! Please select 'Add this page to my site' for at least on of the "
    "pages.";
constexpr const char* kSaveFailedTitle = "Oh no!";

}  // namespace

// Members are built in header declaration order. m_draft comes before the parts, and m_popUps
// before m_theme, which takes it, so reordering those declarations would pass unbuilt objects.
TwSiteSettingsPanelController::TwSiteSettingsPanelController(TwSiteCollection& sites, TwAlerts& alerts,
                                                             TwImageFilePicker& picker)
    : m_sites(sites),
      m_alerts(alerts),
      m_popUps(m_draft),
      m_theme(m_draft, m_popUps, alerts),
      m_pages(m_draft, m_theme),
      m_pictures(m_draft, alerts, picker),
      m_texts(m_draft),
      m_effects(m_draft) {}

void TwSiteSettingsPanelController::open(TwSite& site) {
    m_draft.start(site);
    // A stored editPage outside 0 to 5 is clamped; for example, 9 opens the effect tab.
    m_draft.setTab(std::clamp(m_draft.settings().editPage, 0, kTabCount - 1));
    // Every control shows one of its items; the draft holds what that item
    // writes, so an untouched control writes what it shows.
    m_draft.edit([&](TwSiteSettings& s) {
        // All parts adjust the draft inside one edit, so the change handler fires once, after
        // every control's value is in range.
        m_theme.open(s);
        m_pictures.open(s);
        m_popUps.open(s);
        TwSiteSettingsPages::open(s);
        m_texts.open(s);
        m_effects.open(s);
    });
}

bool TwSiteSettingsPanelController::apply() {
    TwSite* site = m_draft.site();
    if (!site) return false;
    if (!m_pages.anyShown()) {
        // The draft stays open, so the user can turn a page on and try again.
        m_alerts.alert(kNoPagesTitle, kNoPagesText);
        return false;
    }
    // The draft is written before close(), because close() forgets the site.
    m_draft.writeInto(site->settings());
    // Editing ends before saving, so a failed save only alerts. The settings stay changed in
    // memory and true is still returned.
    close();
    std::string error;
    if (!m_sites.saveXMLFile(&error))
        m_alerts.alert(kSaveFailedTitle, "The site settings could not be saved: " + wxString::FromUTF8(error));
    return true;
}

void TwSiteSettingsPanelController::cancel() {
    // Only the tab reaches the site; every other draft change is dropped with the draft.
    if (TwSite* site = m_draft.site()) site->settings().editPage = m_draft.tab();
    close();
}

void TwSiteSettingsPanelController::close() {
    m_draft.finish();
    // The effect photo and any open large text editor do not carry over to the next site.
    m_effects.forgetPreviewImage();
    m_texts.cancelTextEditor();
}

void TwSiteSettingsPanelController::selectTab(int tab) {
    m_draft.setTab(std::clamp(tab, 0, kTabCount - 1));
    // The tab lives outside the settings but writeInto() stores it, so the handler is told as for
    // any other change.
    m_draft.changed();
}

wxString TwSiteSettingsPanelController::tabLabel(int tab) const {
    // Tabs 1 to 4 use the page's clipped title. Tab 5 is the effect tab, and every other value is
    // labelled "General".
    if (tab >= kPageTab1 && tab <= kPageTab4) return TwSettingsChoices::tabLabel(pageTitle(tab));
    return tab == kEffectTab ? "Photo Effect" : "General";
}
