// The site settings editor's working copy, shared by the editor's parts:
// the site being edited, a copy of its settings (the draft), the theme
// chosen in it, the tab shown and whether the header and background use the
// theme's pictures. Every change of the draft goes through edit(), which
// tells the change handler (the preview follows it). Nothing reaches the
// site until writeInto() is called with the site's settings.
#pragma once

#include "TwSiteSettings.h"

#include <functional>
#include <memory>

class TwSite;
class TwTheme;

class TwSiteSettingsDraft {
public:
    void setChangeHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    // Takes the site's settings and the theme they name (the first theme
    // when they name none; no theme when that one is not installed). Tells
    // no one: the editor's parts adjust the draft first.
    void start(TwSite& site);
    // Forgets the site and its theme; the draft stays as it was left.
    void finish();
    TwSite* site() const { return m_site; }

    const TwSiteSettings& settings() const { return m_settings; }
    void edit(const std::function<void(TwSiteSettings&)>& change);
    // Tells the change handler of a change outside the settings (the tab).
    void changed() const;

    const std::shared_ptr<const TwTheme>& theme() const { return m_theme; }
    void setTheme(std::shared_ptr<const TwTheme> theme) { m_theme = std::move(theme); }
    int tab() const { return m_tab; }
    void setTab(int tab) { m_tab = tab; }
    // While on, the header's or background's own picture is not written.
    bool logoUseDefault() const { return m_logoUseDefault; }
    void setLogoUseDefault(bool useDefault) { m_logoUseDefault = useDefault; }
    bool backgroundUseDefault() const { return m_backgroundUseDefault; }
    void setBackgroundUseDefault(bool useDefault) { m_backgroundUseDefault = useDefault; }

    // Writes what the editor shows into target; every other setting of the
    // site (photos' export record, file names, captions...) stays as it is.
    void writeInto(TwSiteSettings& target) const;
    // The site's settings with the draft written over them.
    TwSiteSettings applied() const;

private:
    std::function<void()> m_changed;
    TwSite* m_site = nullptr;
    TwSiteSettings m_settings;
    std::shared_ptr<const TwTheme> m_theme;
    int m_tab = 0;
    bool m_logoUseDefault = true;
    bool m_backgroundUseDefault = true;
};
