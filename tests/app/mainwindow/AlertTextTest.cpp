// Alerts as GNOME shows them: the first sentence of a message is its bold
// main text, the rest the plain text below; full stops inside an error's
// brackets, a quoted name or an address do not end the main sentence.
#include "TwAlertText.h"

#include <gtest/gtest.h>

TEST(AlertTextTest, TheFirstSentenceIsTheMainText) {
    struct Case {
        const wchar_t* message;
        const wchar_t* primary;
        const wchar_t* secondary;
        const char* why;
    };
    const Case cases[] = {
        {L"Are you sure you want to delete this site?", L"Are you sure you want to delete this site?", L"",
         "one sentence: nothing below it"},
        {L"Your sites could not be saved (disk full. try again). Quit anyway and lose the latest changes?",
         L"Your sites could not be saved (disk full. try again).", L"Quit anyway and lose the latest changes?",
         "a full stop inside an error's brackets"},
        {L"\u201Cmy.photo. jpg\u201D cannot be used: it is empty. Choose another picture.",
         L"\u201Cmy.photo. jpg\u201D cannot be used: it is empty.", L"Choose another picture.",
         "a quoted file name with full stops"},
        {L"No browser could be opened. The preview is at /tmp/a.b/index.html.",
         L"No browser could be opened.", L"The preview is at /tmp/a.b/index.html.", "a path in the second sentence"},
        {L"The site was published with warnings:\nphoto.jpg is missing", L"The site was published with warnings:",
         L"photo.jpg is missing", "a colon before a list"},
        {L"Its fingerprint is: SHA256:abc. Trust it?", L"Its fingerprint is: SHA256:abc.", L"Trust it?",
         "a colon within a line does not end the sentence"},
        {L"Oh no! ", L"Oh no! ", L"", "nothing after the full stop"},
        {L"", L"", L"", "an empty message"},
    };
    for (const Case& c : cases) {
        const TwAlertText text = TwAlertText::split(c.message);
        EXPECT_EQ(text.primary, wxString(c.primary)) << c.why;
        EXPECT_EQ(text.secondary, wxString(c.secondary)) << c.why;
    }
}
