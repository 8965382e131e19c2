/*
 * Moves text between the page tabs' areas and the draft settings: RTF blocks are shown and edited
 * as plain text, while widget areas pass their HTML through unchanged. blockOf and widgetOf map
 * each area to a member pointer of TwSiteSettings, and for each area exactly one of the two is
 * non-null. The large text editor remembers the area it was opened on in m_editedArea until Apply
 * or Cancel.
 */
#include "TwSiteSettingsTexts.h"

#include "TwRtf.h"
#include "TwSiteSettingsDraft.h"

using TextArea = TwSiteSettingsTexts::TextArea;

namespace {

using Block = TwSiteSettings::RtfData TwSiteSettings::*;
using Widget = wxString TwSiteSettings::*;

// The block an area is written into; none for a widget.
Block blockOf(TextArea area) {
    switch (area) {
        case TextArea::Page1Left: return &TwSiteSettings::page1Block1;
        case TextArea::Page1Right: return &TwSiteSettings::page1Block2;
        case TextArea::Page2Left: return &TwSiteSettings::page2Block1;
        case TextArea::Page2Right: return &TwSiteSettings::page2Block2;
        case TextArea::Page3Text: return &TwSiteSettings::page3Block1;
        case TextArea::Page4Text: return &TwSiteSettings::page4Block1;
        default: return nullptr;
    }
}

// The widget an area is written into; none for a block.
Widget widgetOf(TextArea area) {
    if (area == TextArea::Page3Widget) return &TwSiteSettings::page3Widget;
    if (area == TextArea::Page4Widget) return &TwSiteSettings::page4Widget;
    return nullptr;
}

wxString plainText(const TwSiteSettings::RtfData& block) {
    // A block that holds no RTF reads as empty text.
    return block ? wxString::FromUTF8(TwRtfToPlainText(*block)) : wxString();
}

TwSiteSettings::RtfData rtfBlock(const wxString& text) {
    // Empty text is stored as no block rather than an empty RTF document.
    if (text.empty()) return std::nullopt;
    return TwPlainTextToRtf(std::string(text.utf8_str()));
}

}  // namespace

void TwSiteSettingsTexts::open(TwSiteSettings& s) {
    m_editedArea.reset();
    // Round-tripping each block through plain text makes the stored RTF the same as setText would
    // write for it; widget areas are left as they are.
    for (TextArea area : {TextArea::Page1Left, TextArea::Page1Right, TextArea::Page2Left, TextArea::Page2Right,
                          TextArea::Page3Text, TextArea::Page4Text})
        s.*blockOf(area) = rtfBlock(plainText(s.*blockOf(area)));
}

wxString TwSiteSettingsTexts::text(TextArea area) const {
    const TwSiteSettings& d = m_draft.settings();
    // Widget areas are checked first; for every other area blockOf is non-null.
    if (const Widget html = widgetOf(area)) return d.*html;
    return plainText(d.*blockOf(area));
}

void TwSiteSettingsTexts::setText(TextArea area, const wxString& text) {
    m_draft.edit([&](TwSiteSettings& s) {
        if (const Widget html = widgetOf(area)) {
            s.*html = text;
        } else {
            s.*blockOf(area) = rtfBlock(text);
        }
    });
}

wxString TwSiteSettingsTexts::openTextEditor(TextArea area) {
    m_editedArea = area;
    return text(area);
}

void TwSiteSettingsTexts::applyTextEditor(const wxString& text) {
    if (!m_editedArea) return;
    const TextArea area = *m_editedArea;
    // The area is forgotten before writing, so a second Apply without a new openTextEditor does
    // nothing.
    m_editedArea.reset();
    setText(area, text);
}
