#include "TwCaptionRules.h"

#include <glib.h>

#include <algorithm>

TwCaptionEdit TwApplyCaptionRules(const TwCaptionEdit& typed) {
    TwCaptionEdit out;
    // Character by character and whatever the locale, so the length (and
    // with it the caret) never changes through the case change.
    for (const wxUniChar c : typed.text.Left(kTwMaxCaptionLength))
        out.text += wxUniChar(static_cast<unsigned>(g_unichar_toupper(c.GetValue())));
    const long length = static_cast<long>(out.text.length());
    const auto clamp = [length](long at) { return std::clamp(at, 0L, length); };
    out.caret = clamp(typed.caret);
    out.selectionFrom = clamp(typed.selectionFrom);
    out.selectionTo = clamp(typed.selectionTo);
    return out;
}
