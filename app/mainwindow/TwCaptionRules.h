// The rules of a photo caption while it is typed: upper case, at most 125
// characters. The caret and the selected range stay where they were
// (clamped to the shortened text).
#pragma once

#include <wx/string.h>

struct TwCaptionEdit {
    wxString text;
    long caret = 0;
    long selectionFrom = 0;  // equal to selectionTo when nothing is selected
    long selectionTo = 0;
};

inline constexpr std::size_t kTwMaxCaptionLength = 125;

TwCaptionEdit TwApplyCaptionRules(const TwCaptionEdit& typed);
