/*
 * Tests the property-list value type and its XML form. sample builds a dictionary holding each
 * kind of value; it is written with TwPlistToXml or TwPlistWriteFile and read back with
 * TwPlistFromXml. The tests cover a round trip under a locale with a decimal comma, the lenient
 * typed accessors, the removal of control characters, errors from broken input, and reading the
 * file with Python's plistlib.
 */
#include "ScopedLocale.h"
#include "TestSupport.h"
#include "TwPlist.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

using testing_support::TempDir;

namespace {

TwPlistValue sample() {
    TwPlistValue root = TwPlistValue::dictionary();
    // A string with bytes above 0x7F and the characters XML has to escape.
    root.set("name", TwPlistValue::string(std::string("Caf\xC3\xA9 <&> \"q\"")));
    root.set("count", TwPlistValue::integer(-42));
    // Too large for 32 bits, so integers have to keep 64.
    root.set("big", TwPlistValue::integer(5000000000LL));
    root.set("ratio", TwPlistValue::real(0.1));
    root.set("on", TwPlistValue::boolean(true));
    // Three bytes, one of them zero, built with an explicit length so the zero is kept.
    root.set("blob", TwPlistValue::data(std::string("\0\x01\xff", 3)));
    TwPlistValue list = TwPlistValue::array();
    list.append(TwPlistValue::string(std::string("a")));
    // append returns the stored element, so set adds the key inside the list.
    list.append(TwPlistValue::dictionary()).set("nested", TwPlistValue::real(1.5));
    root.set("list", list);
    return root;
}

}  // namespace

TEST(Plist, RoundTripKeepsEveryTypeAndOrderUnderAGermanLocale) {
    // Under this locale the decimal separator is a comma, yet the real is still written with a
    // point.
    FOLIOSET_GERMAN_LOCALE(german);
    const TwPlistValue root = sample();
    const std::string xml = TwPlistToXml(root);
    EXPECT_NE(xml.find("<real>1.5</real>"), std::string::npos);
    const auto back = TwPlistFromXml(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, root);
    // Keys come back in the order they were inserted.
    EXPECT_EQ(back->entries().front().first, "name");
    EXPECT_EQ(back->get("ratio").asDouble(0), 0.1);
    EXPECT_EQ(back->get("list").at(1).get("nested").asDouble(0), 1.5);
}

TEST(Plist, LenientAccessorsFallBack) {
    TwPlistValue d = TwPlistValue::dictionary();
    d.set("n", "12");
    d.set("f", "2.5");
    d.set("bad", "abc");
    d.set("yes", "YES");
    d.set("real", TwPlistValue::real(3.9));
    EXPECT_EQ(d.get("n").asInteger(0), 12);
    EXPECT_EQ(d.get("f").asDouble(0), 2.5);
    // "2.5" is read as a number and truncated to 2.
    EXPECT_EQ(d.get("f").asInteger(0), 2);
    // Text that doesn't parse and keys that are missing both give the default passed in.
    EXPECT_EQ(d.get("bad").asInteger(7), 7);
    EXPECT_EQ(d.get("missing").asInteger(7), 7);
    EXPECT_EQ(d.get("missing").asString("dflt"), "dflt");
    EXPECT_TRUE(d.get("yes").asBool(false));
    EXPECT_EQ(d.get("real").asInteger(0), 3);
    EXPECT_EQ(d.get("real").asString(), "3.9");
    EXPECT_TRUE(d.get("list").isNone());
    // at on a value that isn't an array gives a none value.
    EXPECT_TRUE(d.get("n").at(3).isNone());
}

TEST(Plist, ControlCharactersAreCleanedBeforeWriting) {
    TwPlistValue d = TwPlistValue::dictionary();
    d.set("text", TwPlistValue::string(std::string("a\x01" "b\tc\nd\x1f" "e\x7f")));
    const auto back = TwPlistFromXml(TwPlistToXml(d));
    ASSERT_TRUE(back);
    // \x01, \x1f and \x7f are removed, while the tab and the newline stay.
    EXPECT_EQ(back->get("text").asString(), "ab\tc\nde");
}

TEST(Plist, BrokenFilesGiveAnErrorNotACrash) {
    TempDir dir;
    const char* bad[] = {"", "garbage", "<plist><dict><key>a</key>", "<?xml version=\"1.0\"?><html></html>",
                         "\xff\xfe\x00<"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(TwPlistFromXml(text, &error)) << text;
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    EXPECT_FALSE(TwPlistReadFile(dir / "missing.xml", &error));
    // The error message names the missing file.
    EXPECT_NE(error.find("missing.xml"), std::string::npos);
}

TEST(Plist, WrittenFileIsReadByPythonPlistlib) {
    TempDir dir;
    const auto path = dir / "out.xml";
    ASSERT_TRUE(TwPlistWriteFile(path, sample()));
    const std::string script = "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                               "assert d['count']==-42 and d['big']==5000000000 and d['list'][1]['nested']==1.5 "
                               "and d['blob']==b'\\x00\\x01\\xff' and d['on'] is True, d\" '" +
                               path.string() + "'";
    // The script exits with 0 only if plistlib reads the file and every assertion holds.
    EXPECT_EQ(std::system(script.c_str()), 0);
}
