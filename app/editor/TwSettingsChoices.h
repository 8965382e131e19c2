// The fixed choices of the site settings editor's pop-ups and how each maps
// to the stored setting and back, plus the small text rules of its fields
// (title length, tab labels, number fields). Pure functions: the editor's
// controller and its tests use them, the window only shows the lists.
#pragma once

#include <wx/string.h>

#include <vector>

namespace TwSettingsChoices {

// "Default", "Repeat", ... "Large Image"; item = bodyImageRepeat + 1.
const std::vector<wxString>& backgroundPlacements();
int backgroundPlacementItem(int bodyImageRepeat);  // out of range: item 0
int bodyImageRepeatForItem(int item);

// "Default", "Arial", ... "Verdana".
const std::vector<wxString>& fontFamilies();
// The items for a stored family: the fixed list, with the family appended
// when no item matches it without regard to case; the selected item.
std::vector<wxString> fontItemsFor(const wxString& family, int* selected);

// "Body, default", "Body, 9px" .. "Body, 18px".
const std::vector<wxString>& bodyFontSizes();
int bodyFontSizeItem(int bodyFontSize);  // 9..18 → 1..10, anything else → 0
int bodyFontSizeForItem(int item);       // 0 → -1

// "Button, default", "Button, .5em" .. "Button, 2.5em".
const std::vector<wxString>& buttonSizes();
int buttonSizeItem(float buttonFontSize);  // no exact item → 0
float buttonSizeForItem(int item);

// "Genius Size", "Small", "Large" (thumbnailGeniusSize).
const std::vector<wxString>& thumbnailSizes();
// "Left/Right", "Top/Bottom" (page3Layout, page4Layout).
const std::vector<wxString>& pageLayouts();
// "left", "center", "right" (logoTextAlignment); unknown → 1.
int logoAlignmentItem(const wxString& alignment);
wxString logoAlignmentForItem(int item);

// The index of the item equal to value (case-insensitive); 0 when none is.
int itemMatching(const std::vector<wxString>& items, const wxString& value);

// A page title cut to the theme's limit of characters.
wxString clipTitle(const wxString& title, int maxCharacters);
// The tab of a page: the title, or its first 10 characters and "..." when
// it has 11 or more.
wxString tabLabel(const wxString& title);

// The value a number field holds once committed: the leading integer of the
// text (0 when there is none) clamped to minimum..maximum.
int committedNumber(const wxString& text, int minimum, int maximum);

// The icon file of an effect list row, by its preset name ("" for None).
wxString effectIconName(const wxString& effectName);

}  // namespace TwSettingsChoices
