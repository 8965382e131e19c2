// The text areas of the page tabs and the large text editor they open.
// Each area is written into one block (kept as RTF in the settings, edited
// as plain text) or one widget (HTML of pages 3 and 4, kept as typed).
#pragma once

#include <wx/string.h>

#include <optional>

class TwSiteSettings;
class TwSiteSettingsDraft;

class TwSiteSettingsTexts {
public:
    enum class TextArea { Page1Left, Page1Right, Page2Left, Page2Right, Page3Widget, Page3Text, Page4Widget, Page4Text };

    explicit TwSiteSettingsTexts(TwSiteSettingsDraft& draft) : m_draft(draft) {}

    // Every block as the editor would write it; no area is being edited.
    void open(TwSiteSettings& s);

    wxString text(TextArea area) const;
    void setText(TextArea area, const wxString& text);

    // The large text editor: opens on every click of an area (the text it
    // starts with), writes back on its Apply, forgets on its Cancel.
    wxString openTextEditor(TextArea area);
    std::optional<TextArea> editedArea() const { return m_editedArea; }
    void applyTextEditor(const wxString& text);
    void cancelTextEditor() { m_editedArea.reset(); }

private:
    TwSiteSettingsDraft& m_draft;
    std::optional<TextArea> m_editedArea;
};
