/*
 * Tests the managed array through a small subclass, ItemArray, that turns each Item into a
 * dictionary with a "name" string and back. Saving goes through newSerializedObject and loading
 * goes through newDeSerializeObject, so the subclass's refusals decide which entries are written
 * or read. Changes to the array post "ITEM_ARRAY_CHANGE" on the default notification center, and
 * each test that changes an array drains that center before it ends.
 */
#include "TestSupport.h"
#include "TwManagedArray.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

struct Item {
    std::string name;
};

class ItemArray : public TwManagedArray<Item> {
public:
    ItemArray() : TwManagedArray<Item>("ITEM_ARRAY_CHANGE") {}
    // Returning nullopt for "skip me" keeps that item out of the saved file, which the first test
    // relies on.
    std::optional<TwPlistValue> newSerializedObject(const Item& item) const override {
        if (item.name == "skip me") return std::nullopt;
        TwPlistValue d = TwPlistValue::dictionary();
        d.set("name", TwPlistValue::string(item.name));
        return d;
    }
    // A dictionary without a string "name" yields nullptr, and the loader then skips that entry.
    Object newDeSerializeObject(const TwPlistValue& d) const override {
        const TwPlistValue* name = d.find("name");
        if (!name || !name->isString()) return nullptr;
        return std::make_shared<Item>(Item{name->asString()});
    }
};

std::vector<std::string> names(const ItemArray& a) {
    std::vector<std::string> out;
    for (const auto& o : a.objects()) out.push_back(o->name);
    return out;
}

auto item(const std::string& n) { return std::make_shared<Item>(Item{n}); }

}  // namespace

TEST(ManagedArray, SaveCreatesTheFolderAndLoadRestoresTheOrder) {
    TempDir dir;
    ItemArray a;
    // Both folders below the temporary one do not exist yet, so saving has to create them.
    a.setSaveDir(TwPathToString(dir / "not" / "yet"));
    a.setSaveFileName("items.xml");
    for (const char* n : {"b", "skip me", "a", "c"}) a.addObject(item(n));
    ASSERT_TRUE(a.saveXMLFile());
    ItemArray b;
    b.setSaveDir(a.saveDir());
    b.setSaveFileName("items.xml");
    ASSERT_TRUE(b.loadXMLFile());
    // "skip me" was never written, so the other three come back in the order they were added.
    EXPECT_EQ(names(b), (std::vector<std::string>{"b", "a", "c"}));
}

TEST(ManagedArray, IndexOperations) {
    ItemArray a;
    for (const char* n : {"a", "b", "c", "d"}) a.addObject(item(n));
    // Both -1 and 4 (the count) are out of range and give nullptr.
    EXPECT_EQ(a.getObjectByIndex(-1), nullptr);
    EXPECT_EQ(a.getObjectByIndex(4), nullptr);
    EXPECT_EQ(a.getObjectByIndex(3)->name, "d");
    const auto moved = a.objectsAtIndexes({0, 2});
    a.removeObjectsAtIndexes({0, 2});
    EXPECT_EQ(names(a), (std::vector<std::string>{"b", "d"}));
    // The indexes name positions in the result: "a" goes to 1, giving b,a,d, then "c" goes to 3,
    // giving b,a,d,c.
    a.insertObjects(moved, {1, 3});
    EXPECT_EQ(names(a), (std::vector<std::string>{"b", "a", "d", "c"}));
    a.removeObject(a.getObjectByIndex(0).get());
    EXPECT_EQ(names(a), (std::vector<std::string>{"a", "d", "c"}));
    TwNotificationCenter::defaultCenter().deliverPending();
}

TEST(ManagedArray, BadFilesLeaveTheCollectionAlone) {
    TempDir dir;
    ItemArray a;
    a.setSaveDir(TwPathToString(dir.path()));
    a.setSaveFileName("items.xml");
    a.addObject(item("kept"));
    EXPECT_FALSE(a.loadXMLFile());  // missing
    // Empty text, text that isn't XML, and a plist whose root is a dictionary rather than an array
    // each fail and leave the items untouched.
    for (const char* text : {"", "not xml", "<plist><dict><key>a</key><string>x</string></dict></plist>"}) {
        testing_support::writeFile(dir / "items.xml", text);
        EXPECT_FALSE(a.loadXMLFile()) << text;
        EXPECT_EQ(names(a), std::vector<std::string>{"kept"});
    }
    // Entries that are not dictionaries, or that the subclass refuses, are skipped.
    testing_support::writeFile(dir / "items.xml",
                               "<plist><array><string>x</string><dict><key>name</key><integer>3</integer></dict>"
                               "<dict><key>name</key><string>good</string></dict></array></plist>");
    // Of the three entries only the last loads, and the loaded list replaces "kept".
    EXPECT_TRUE(a.loadXMLFile());
    EXPECT_EQ(names(a), std::vector<std::string>{"good"});
    TwNotificationCenter::defaultCenter().deliverPending();
}

TEST(ManagedArray, FailedSaveKeepsTheOldFile) {
    TempDir dir;
    ItemArray a;
    a.setSaveDir(TwPathToString(dir.path()));
    a.setSaveFileName("items.xml");
    a.addObject(item("one"));
    ASSERT_TRUE(a.saveXMLFile());
    const std::string before = testing_support::readFile(dir / "items.xml");
    a.addObject(item("two"));
    a.setSaveFileName("items.xml/impossible");  // the parent is a file
    std::string error;
    // On failure the error string is filled in.
    EXPECT_FALSE(a.saveXMLFile(&error));
    EXPECT_FALSE(error.empty());
    // The earlier file stays exactly as it was.
    EXPECT_EQ(testing_support::readFile(dir / "items.xml"), before);
    TwNotificationCenter::defaultCenter().deliverPending();
}

TEST(ManagedArray, ChangesInOnePassArriveAsOneNotification) {
    int delivered = 0;
    auto& center = TwNotificationCenter::defaultCenter();
    // Delivers anything left by earlier tests before the observer exists, so only this array's
    // posts are counted.
    center.deliverPending();
    center.addObserver(&delivered, "ITEM_ARRAY_CHANGE", [&](const TwNotification&) { ++delivered; });
    ItemArray a;
    for (int i = 0; i < 10; ++i) a.removeAllObjects();
    center.deliverPending();
    // Ten changes in one pass, before any delivery, coalesce into a single notification.
    EXPECT_EQ(delivered, 1);
    center.removeObserver(&delivered);
}
