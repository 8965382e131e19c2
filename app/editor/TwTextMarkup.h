// The HTML wrap buttons of the large text editor: each wraps the selected
// text in a start and an end text and selects the wrapped text again.
#pragma once

#include <wx/string.h>

#include <vector>

struct TwMarkupTag {
    wxString label;  // button or pop-up item
    wxString start;
    wxString end;
};

// Italic, bold, link, left, center, right.
const std::vector<TwMarkupTag>& TwMarkupButtons();
// The tag pop-up after its first item "Choose a tag" (which does nothing).
const std::vector<TwMarkupTag>& TwMarkupTagChoices();
inline constexpr const char* kTwChooseATag = "Choose a tag";

struct TwWrappedText {
    wxString text;
    long selectionStart = 0;  // the wrapped text, after the start text
    long selectionEnd = 0;
};

// Wraps text[from, to) (positions in characters, clamped to the text and
// put in order) in the tag.
TwWrappedText TwWrapSelection(const wxString& text, long from, long to, const TwMarkupTag& tag);
