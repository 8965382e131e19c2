/*
 * Tests the RTF reader and writer and the HTML converter built on them. TwRtfToPlainText is
 * checked against a table of documents and against very deep nesting. TwPlainTextToRtf is checked
 * by round trips back through the reader. TwRtfToHTML is checked by what buildHTML leaves in its
 * results and in its stored data.
 */
#include "TwRtf.h"
#include "TwRtfToHTML.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One reader case: a label for failure messages, the RTF input and the plain text expected from
// it.
struct RtfCase {
    const char* name;
    std::string rtf;
    std::string text;
};

// Wraps body in a full document header with font and colour tables, page settings and a paragraph
// reset, so the reader must skip all of it and return only the body.
std::string cocoaDocument(const std::string& body) {
    return "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n\\cocoatextscaling0\\cocoaplatform0"
           "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;\\f1\\fnil Menlo;}\n"
           "{\\colortbl;\\red255\\green255\\blue255;}\n{\\*\\expandedcolortbl;;}\n"
           "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
           "\\pard\\tx566\\tx1133\\pardirnatural\\partightenfactor0\n\n\\f0\\fs24 \\cf0 " +
           body + "}";
}

const RtfCase kCases[] = {
    {"plain", "{\\rtf1 Hello world}", "Hello world"},
    {"cocoa document", cocoaDocument("Welcome to my site."), "Welcome to my site."},
    {"styled runs", cocoaDocument("Hello {\\b bold} and {\\i\\ul italic}\\b0  end"), "Hello bold and italic end"},
    {"paragraphs and lines", "{\\rtf1 one\\par two\\line three\\\nfour\\tab five}", "one\ntwo\nthree\nfour\tfive"},
    {"raw line breaks ignored", "{\\rtf1 a\r\nb\nc}", "abc"},
    {"escaped characters", "{\\rtf1 \\{x\\} \\\\ y}", "{x} \\ y"},
    {"cp1252 escapes", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 \\'93q\\'94 \\'E9}", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC3\xA9"},
    {"unicode with fallback", "{\\rtf1\\uc1 \\u8364?5 \\u-3913?x}", "\xE2\x82\xAC" "5 \xEF\x82\xB7x"},
    {"unicode fallback is an escape", "{\\rtf1\\uc1\\u233\\'e9 ok}", "\xC3\xA9 ok"},
    {"uc0 has no fallback", "{\\rtf1\\uc0\\u233 x}", "\xC3\xA9x"},
    {"uc2 skips two", "{\\rtf1\\uc2\\u233 ab c}", "\xC3\xA9 c"},
    {"surrogate pair", "{\\rtf1\\uc1\\u-10179?\\u-8704?!}", "\xF0\x9F\x98\x80!"},
    {"lone surrogate", "{\\rtf1\\uc1\\u-10179? x}", "\xEF\xBF\xBD x"},
    {"nested groups", "{\\rtf1 a{b{c{d}e}f}g}", "abcdefg"},
    {"uc restored after group", "{\\rtf1\\uc1{\\uc0\\u233 }\\u233?x}", "\xC3\xA9\xC3\xA9x"},
    {"ignorable destination", "{\\rtf1 a{\\*\\generator Writer 1.0;}b{\\*\\unknownthing {x}y}c}", "abc"},
    {"skipped destinations", "{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}x}", "x"},
    {"field keeps result", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}}", "link"},
    {"picture with binary", "{\\rtf1 a{\\pict\\pngblip\\bin4 }{}\\b}b}", "ab"},
    {"binary outside picture", "{\\rtf1 a\\bin3 {}xb}", "ab"},
    {"symbols", "{\\rtf1 a\\~b\\-c\\emdash d\\bullet\\ldblquote q\\rdblquote}", "a\xC2\xA0" "bc\xE2\x80\x94" "d\xE2\x80\xA2\xE2\x80\x9Cq\xE2\x80\x9D"},
    {"unknown control words", "{\\rtf1\\zzz12 a\\qq-5b\\x}", "ab"},
    {"markup typed by the user", "{\\rtf1 <b>Hi</b> & <a href=\"x\">y</a>}", "<b>Hi</b> & <a href=\"x\">y</a>"},
    {"truncated in text", "{\\rtf1 Hello wor", "Hello wor"},
    {"truncated in control word", "{\\rtf1 Hello\\par", "Hello\n"},
    {"truncated after backslash", "{\\rtf1 Hello\\", "Hello"},
    {"truncated hex escape", "{\\rtf1 Hello\\'e", "Hello"},
    {"unbalanced closing", "{\\rtf1 a}b}c", "a"},
    {"unbalanced opening", "{\\rtf1 a{b{c", "abc"},
    {"huge parameter", "{\\rtf1\\uc99999999999 \\u99999999999999?a\\bin99999999999 xyz}", "\xEF\xBF\xBF"},
    {"empty document", "{\\rtf1}", ""},
    {"only formatting", cocoaDocument(""), ""},
    {"not rtf, plain UTF-8", "Just text \xC3\xA9", "Just text \xC3\xA9"},
    {"not rtf, binary", std::string("\xFF\xFE\x00\x01", 4), ""},
};

TEST(RtfReader, ReadsTableOfDocuments) {
    for (const RtfCase& c : kCases) {
        EXPECT_EQ(TwRtfToPlainText(c.rtf), c.text) << c.name;
    }
}

// 200000 opening braces would exhaust the stack if the reader used one call frame per group.
TEST(RtfReader, DeeplyNestedGroupsDoNotExhaustTheStack) {
    std::string rtf = "{\\rtf1 ";
    rtf += std::string(200000, '{') + "x" + std::string(200000, '}') + "y}";
    EXPECT_EQ(TwRtfToPlainText(rtf), "xy");
}

TEST(RtfWriter, RoundTripsPlainText) {
    // These texts hold RTF syntax characters, text that looks like control words, and non-ASCII
    // characters followed by digits. The digits must not be read as part of an escape's number.
    const std::string texts[] = {
        "",
        "Hello",
        "Line one\nLine two\n\nafter a blank line\n",
        "Tabs\tand {braces} and \\backslashes\\ and <b>markup</b> & \"quotes\"",
        "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D \xC2\xA0nbsp",
        "Greek \xCE\xB1\xCE\xB2, CJK \xE6\x97\xA5\xE6\x9C\xAC, emoji \xF0\x9F\x98\x80, tail ?",
        "\\u123 looks like a control word, so does \\par and \\'e9",
        "digits after escapes: \xC3\xA9" "12 \xE2\x82\xAC" "5 \xF0\x9F\x98\x80" "7",
    };
    for (const std::string& text : texts) {
        const std::string rtf = TwPlainTextToRtf(text);
        // rfind from position 0 can only match at the start, so this checks that the output begins
        // with the RTF header.
        EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
        EXPECT_EQ(TwRtfToPlainText(rtf), text) << rtf;
    }
}

TEST(RtfWriter, NormalisesLineBreaksAndDropsBadBytes) {
    // CRLF and a lone CR both come back as LF. The invalid byte 0xFF becomes the replacement
    // character, and the control byte 0x01 is dropped.
    EXPECT_EQ(TwRtfToPlainText(TwPlainTextToRtf("a\r\nb\rc")), "a\nb\nc");
    EXPECT_EQ(TwRtfToPlainText(TwPlainTextToRtf(std::string("x\xFFy\x01z", 5))), "x\xEF\xBF\xBDyz");
    // Only 7-bit text and escapes in the document itself.
    for (const char c : TwPlainTextToRtf("\xE6\x97\xA5 \xC3\xA9")) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(RtfToHTML, BuildsResultsAndDropsEmptyBlocks) {
    TwRtfToHTML converter;
    // Markup the user typed reaches the HTML unchanged. A block with empty text gives an empty
    // result and also loses its stored data, while the non-empty block keeps its data.
    converter.setData1(TwPlainTextToRtf("Left <i>column</i>"));
    converter.setData2(TwPlainTextToRtf(""));
    converter.buildHTML();
    EXPECT_EQ(converter.resultHTML1(), "Left <i>column</i>");
    EXPECT_TRUE(converter.resultHTML2().empty());
    EXPECT_FALSE(converter.data2().has_value());
    EXPECT_TRUE(converter.data1().has_value());

    TwRtfToHTML none;
    none.setData1(TwPlainTextToRtf("old"));
    none.buildHTML();
    // Building again after setting nullopt must clear the result left by the earlier build.
    none.setData1(std::nullopt);
    none.buildHTML();
    EXPECT_TRUE(none.resultHTML1().empty());
    EXPECT_FALSE(none.data1().has_value());

    TwRtfToHTML unicode;
    unicode.setData2(TwPlainTextToRtf("\xC3\xA9t\xC3\xA9"));
    unicode.buildHTML();
    // The result is a wxString, so the UTF-8 text is converted with FromUTF8 before the
    // comparison.
    EXPECT_EQ(unicode.resultHTML2(), wxString::FromUTF8("\xC3\xA9t\xC3\xA9"));
}

}  // namespace
