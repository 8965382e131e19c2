/*
 * Checks how TwTransferModes picks ASCII or binary transfer. It decides by the name patterns given
 * to Init and, when the second argument of GetTransferMode is true, by sampling the file's bytes.
 * Each test reaches the manager through GetInstance, and the fixture releases it afterwards so
 * that no pattern list carries over into the next test.
 */
#include "TestSupport.h"
#include "TraceCapture.h"
#include "TwTransferModes.h"

#include <gtest/gtest.h>

namespace {

class TransferMode : public ::testing::Test {
protected:
    // Releasing the instance lets the next test start from a manager with no list;
    // WithoutAListEverythingIsBinary relies on that for its first expectation.
    void TearDown() override { TwTransferModes::ReleaseInstance(); }
    TwTransferModes* manager() { return TwTransferModes::GetInstance(); }
    TraceCapture trace;
};

TEST_F(TransferMode, DecisionTable) {
    struct Row {
        std::vector<wxString> patterns;
        const char* name;
        TwTransferType mode;
    } rows[] = {
        {{"*.html;*.txt", "Makefile"}, "Index.HTML", TRANSFER_ASCII},
        {{"*.html;*.txt", "Makefile"}, "/some/dir/notes.txt", TRANSFER_ASCII},
        {{"*.html;*.txt", "Makefile"}, "makefile", TRANSFER_ASCII},
        {{"*.html;*.txt", "Makefile"}, "photo.jpg", TRANSFER_BINARY},
        {{"*.*"}, "photo.jpg", TRANSFER_ASCII},
        {{"*.*"}, "noextension", TRANSFER_ASCII},
        {{"readme.*"}, "README.md", TRANSFER_ASCII},
        {{"readme.*"}, "readme.txt", TRANSFER_ASCII},
        {{"readme.*"}, "readme", TRANSFER_BINARY},
        {{"*.readme"}, "readme", TRANSFER_ASCII},
        {{"", ";;"}, "a.txt", TRANSFER_BINARY},
        {{}, "a.txt", TRANSFER_BINARY},
    };
    // Init replaces the list on each row, so rows don't build on each other. The table shows that
    // matching ignores case ("makefile" against "Makefile"), that empty patterns and bare ';'
    // match nothing, and that "readme.*" needs the dot while "*.*" also matches a name without
    // one.
    for (const Row& row : rows) {
        manager()->Init(row.patterns);
        EXPECT_EQ(manager()->GetTransferMode(row.name, false), row.mode) << row.name;
    }
}

TEST_F(TransferMode, WithoutAListEverythingIsBinary) {
    EXPECT_EQ(manager()->GetTransferMode("index.html", false), TRANSFER_BINARY);
    manager()->Init({"*.html"});
    manager()->Release();
    EXPECT_EQ(manager()->GetTransferMode("index.html", false), TRANSFER_BINARY);
}

TEST_F(TransferMode, FirstBytesTest) {
    testing_support::TempDir dir;
    // Here 200 odd bytes out of 600 is a third, which must count as binary; fewodd.dat has 100 out
    // of 1000, a tenth, which still counts as text.
    const std::string mostlyOdd = std::string(400, 'a') + std::string(200, '\x80');
    struct Row {
        const char* name;
        std::string bytes;
        bool text;
    } rows[] = {
        {"lines.dat", "first line\r\nsecond\tline\n", true},
        {"empty.dat", "", true},
        {"zero.dat", std::string("abc\0def", 7), false},
        {"odd.dat", mostlyOdd, false},
        {"fewodd.dat", std::string(900, 'a') + std::string(100, '\x80'), true},
    };
    manager()->Init({});
    for (const Row& row : rows) {
        const auto path = dir / row.name;
        testing_support::writeFile(path, row.bytes);
        EXPECT_EQ(TwTransferModes::IsTextFile(path.string()), row.text) << row.name;
        EXPECT_EQ(manager()->GetTransferMode(path.string(), true), row.text ? TRANSFER_ASCII : TRANSFER_BINARY);
    }
    int odd = 0, read = 0;
    bool binary = false;
    // GetFileInfo reports how many bytes it read and how many were odd: all 600 bytes of odd.dat
    // and its 200 high bytes. For a missing file it returns false.
    ASSERT_TRUE(TwTransferModes::GetFileInfo((dir / "odd.dat").string(), odd, read, binary));
    EXPECT_EQ(read, 600);
    EXPECT_EQ(odd, 200);
    EXPECT_FALSE(TwTransferModes::GetFileInfo((dir / "missing").string(), odd, read, binary));
}

}  // namespace
