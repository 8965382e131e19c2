/*
 * Checks the JSON text that TwHostingMessageFactory builds for each hosting message. A fixture
 * sets up the factory with an application id and version. Each case builds a message, parses it
 * back, and checks its id, its exact set of members and their JSON types. Further tests cover the
 * session id, the supplement Init accepts, key order, manifest paging over a list, the entry
 * written for one file, and the checks on a command's extra members.
 */
#include "TwHostingMessageFactory.h"
#include "TwHostingMessageIds.h"
#include "TwJsonValues.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The JSON type a member is expected to have.
enum class T { Int, UInt, String, Bool, Array, Object };

// Maps an expected type to the matching Json::Value check; a small non-negative number passes both
// Int and UInt.
bool HasType(const Json::Value& v, T type) {
    switch (type) {
    case T::Int: return v.isInt();
    case T::UInt: return v.isUInt();
    case T::String: return v.isString();
    case T::Bool: return v.isBool();
    case T::Array: return v.isArray();
    case T::Object: return v.isObject();
    }
    return false;
}

// Records a parse failure on the running test but still returns the value, so later checks run.
Json::Value ParseText(const std::string& text) {
    Json::Value v;
    EXPECT_TRUE(TwJson::Parse(text, v)) << text;
    return v;
}

// A buffer entry with permissions 0666 and relative path /css/.
std::unique_ptr<TwSyncEntry> BufferItem(const std::string& name, const std::string& text) {
    auto item = std::make_unique<TwSyncEntry>(TwSyncList::NextId(), wxFileName(name), FT_BUFFER, "0666");
    item->SetBuffer(wxString::FromUTF8(text));
    item->SetRelPath("css", "");
    return item;
}

class MsgFactoryTest : public ::testing::Test {
protected:
    // Only the application id and version are non-empty.
    void SetUp() override { factory.Init("FOLIODESK", "0.1", "", "", ""); }
    TwHostingMessageFactory factory;
};

// One message kind: its expected message_id, how to build it from the factory and a list, and the
// members it adds to the common ones.
struct MessageCase {
    const char* label;
    int id;
    std::function<std::string(TwHostingMessageFactory&, TwSyncList&)> make;
    std::vector<std::pair<const char*, T>> keys;
};

TEST_F(MsgFactoryTest, EveryMessageHasItsKeysWithTheirTypes) {
    const std::vector<std::pair<const char*, T>> common = {
        {"message_id", T::Int}, {"message_version", T::Int}, {"application_id", T::String}};
    const std::vector<std::pair<const char*, T>> client = {{"client_version", T::Int},
                                                           {"application_version", T::String},
                                                           {"platform", T::String},
                                                           {"platform_version", T::String},
                                                           {"language", T::String}};
    // Connect and create account carry the client description. The manifest takes page size 15,
    // account 7 and total 42, and the command's second argument becomes its message_id.
    const std::vector<MessageCase> cases = {
        {"connect", 100, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeConnectMsg(); }, client},
        {"user info", 100000, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeFetchUserInfoMsg(); }, {}},
        {"create account", 500000, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeCreateAccountMsg(); }, client},
        {"manifest", 200000,
         [](TwHostingMessageFactory& f, TwSyncList& l) { return f.MakeManifestMsg(l, 15, 7, 42); },
         {{"skybin_account", T::Int}, {"bytes_total", T::String}, {"files", T::Array}, {"last", T::Bool}}},
        {"download folder", 210000,
         [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeDownloadFolderMsg(7, "/images", true, 2); },
         {{"skybin_account", T::Int}, {"page", T::Int}, {"hash", T::Int}, {"path", T::String}}},
        {"request upload", 300000,
         [](TwHostingMessageFactory& f, TwSyncList& l) { return f.MakeRequestUploadMsg(*l.GetItems().front(), 1, "mysite"); },
         {{"upload_code", T::Int}, {"site", T::String}, {"file", T::Object}}},
        {"close", 400000, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeCloseSessionMsg(4); },
         {{"reason_code", T::Int}}},
        {"listing", 600000, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeFetchDirListingMsg(7, "/"); },
         {{"skybin_account", T::Int}, {"path", T::String}}},
        {"get file", 700000, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeGetFileMsg(7, "/a.txt"); },
         {{"skybin_account", T::Int}, {"path", T::String}}},
        {"delete", 800000, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeDeleteMsg(7, "/a", true); },
         {{"skybin_account", T::Int}, {"path", T::String}, {"recursive", T::Int}}},
        {"move", 810000, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeMoveMsg(7, "/a", "/b"); },
         {{"skybin_account", T::Int}, {"path", T::String}, {"new_path", T::String}}},
        {"create folder", 820000, [](TwHostingMessageFactory& f, TwSyncList&) { return f.MakeCreateDirMsg(7, "/a", false, "0755"); },
         {{"skybin_account", T::Int}, {"path", T::String}, {"recursive", T::Int}, {"mode", T::String}}},
        {"command", 123456,
         [](TwHostingMessageFactory& f, TwSyncList&) {
             std::string out;
             EXPECT_TRUE(f.MakeCommandMsg(7, 123456, R"({"extra":"x"})", out));
             return out;
         },
         {{"skybin_account", T::Int}, {"extra", T::String}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TwSyncList list;
        list.AddFileItem(BufferItem("site.css", "body{}"));
        // Every case gets a fresh list holding one buffer entry, because building a manifest
        // changes entry states.
        const std::string text = c.make(factory, list);
        ASSERT_FALSE(text.empty());
        // Messages are compact single-line JSON ending in a line feed, and carry no session_id
        // until one is set.
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(text.find(' '), std::string::npos) << "compact text: " << text;
        const Json::Value v = ParseText(text);
        EXPECT_EQ(v["message_id"].asInt(), c.id);
        EXPECT_EQ(v["message_version"].asInt(), 1);
        EXPECT_EQ(v["application_id"].asString(), "FOLIODESK");
        EXPECT_FALSE(v.isMember("session_id"));
        auto expected = common;
        expected.insert(expected.end(), c.keys.begin(), c.keys.end());
        for (const auto& [key, type] : expected) {
            ASSERT_TRUE(v.isMember(key)) << key;
            EXPECT_TRUE(HasType(v[key], type)) << key;
        }
        // Comparing the member count shows there are no members beyond the expected ones.
        EXPECT_EQ(v.size(), expected.size()) << text;
    }
}

TEST_F(MsgFactoryTest, SessionIdAppearsOnceKnownAndOptionalFieldsAreLeftOut) {
    EXPECT_FALSE(ParseText(factory.MakeFetchUserInfoMsg()).isMember("session_id"));
    factory.SetSessionId("abc123");
    EXPECT_EQ(ParseText(factory.MakeFetchUserInfoMsg())["session_id"].asString(), "abc123");
    // Optional members are left out rather than written empty: page -1 drops page, and an empty
    // site drops site.
    EXPECT_FALSE(ParseText(factory.MakeDownloadFolderMsg(1, "/", false, -1)).isMember("page"));
    auto item = BufferItem("a.txt", "x");
    EXPECT_FALSE(ParseText(factory.MakeRequestUploadMsg(*item, 0, "")).isMember("site"));
}

TEST_F(MsgFactoryTest, MembersAreWrittenInByteOrderOfTheirKeys) {
    // Keys are sorted by their bytes, so application_id comes before message_id.
    EXPECT_EQ(factory.MakeCloseSessionMsg(3),
              "{\"application_id\":\"FOLIODESK\",\"message_id\":400000,\"message_version\":1,\"reason_code\":3}\n");
}

TEST_F(MsgFactoryTest, SupplementAddsMissingMembersOnly) {
    // The supplement maps a message id, or "all" for every message, to members that are added only
    // where the message has no member of that name. So foo and bar are added, while message_id
    // stays 100 and platform keeps its own empty value.
    factory.Init("FOLIODESK", "0.1", "", "", "",
                 R"({"100": {"platform": "x", "foo": 1}, "all": {"message_id": 5, "bar": 2}, "200000": 3})");
    const Json::Value v = ParseText(factory.MakeConnectMsg());
    EXPECT_EQ(v["foo"].asInt(), 1);
    EXPECT_EQ(v["bar"].asInt(), 2);
    EXPECT_EQ(v["message_id"].asInt(), 100);
    EXPECT_EQ(v["platform"].asString(), "");
    // A supplement that does not parse is ignored.
    factory.Init("FOLIODESK", "0.1", "", "", "", "{not json");
    EXPECT_FALSE(ParseText(factory.MakeConnectMsg()).isMember("foo"));
}

TEST_F(MsgFactoryTest, ManifestPagesByFifteenAndMarksEntriesAnnounced) {
    TwSyncList list;
    // Forty entries at fifteen per page give pages of 15, 15 and 10. Each call starts at the
    // entries not yet announced and marks the ones it writes, and IsLastPage matches the last
    // member.
    for (int i = 0; i < 40; ++i) list.AddFileItem(BufferItem("f" + std::to_string(i) + ".txt", "x"));
    std::vector<std::pair<size_t, bool>> pages;
    for (int page = 0; page < 3; ++page) {
        const Json::Value v = ParseText(factory.MakeManifestMsg(list, TwHostingMessageFactory::kManifestPageSize, 9, 40));
        pages.emplace_back(v["files"].size(), v["last"].asBool());
        EXPECT_EQ(factory.IsLastPage(), v["last"].asBool());
        // bytes_total is the total passed in, written as a string.
        EXPECT_EQ(v["bytes_total"].asString(), "40");
    }
    EXPECT_EQ(pages, (std::vector<std::pair<size_t, bool>>{{15, false}, {15, false}, {10, true}}));
    for (const auto& item : list.GetItems()) EXPECT_EQ(item->GetState(), FIS_ANNOUNCED);
    // Once every entry is announced, another call gives an empty files array marked last.
    const Json::Value rest = ParseText(factory.MakeManifestMsg(list, 15, 9, 40));
    EXPECT_TRUE(rest["files"].isArray());
    EXPECT_EQ(rest["files"].size(), 0u);
    EXPECT_TRUE(rest["last"].asBool());
}

TEST_F(MsgFactoryTest, FileEntryCarriesPathDigestAndFlags) {
    // The sync context's path prefix is joined to the entry's /css/ path without a doubled slash.
    factory.SetSyncContext("/mysite/", true);
    auto buffer = BufferItem("site.css", "abc");
    buffer->SetFlags(FI_FLAG_ARCHIVE);
    Json::Value entry;
    factory.AddFileItem(*buffer, entry);
    EXPECT_EQ(entry["id"].asUInt64(), buffer->GetId());
    // The digest is the MD5 of the buffer's bytes, and size counts those 3 bytes.
    EXPECT_EQ(entry["hash"].asString(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(entry["name"].asString(), "site.css");
    EXPECT_EQ(entry["path"].asString(), "/mysite/css/");
    EXPECT_EQ(entry["archive"].asUInt(), 1u);
    EXPECT_EQ(entry["size"].asUInt(), 3u);
    EXPECT_EQ(entry["writable"].asUInt(), 1u);
    EXPECT_EQ(entry["type"].asString(), "file");
    EXPECT_TRUE(entry["modified"].isUInt64());

    TwSyncEntry folder(TwSyncList::NextId(), wxFileName::DirName("/tmp/images"), FT_FOLDER, "");
    // Reusing the same Json::Value shows folder values only: an empty hash, the last path part as
    // name, and no write access for a folder without permissions.
    factory.AddFileItem(folder, entry);
    EXPECT_EQ(entry["type"].asString(), "folder");
    EXPECT_EQ(entry["hash"].asString(), "");
    EXPECT_EQ(entry["name"].asString(), "images");
    EXPECT_EQ(entry["writable"].asUInt(), 0u);
}

TEST_F(MsgFactoryTest, CommandMessageRefusesExtrasThatAreNoNonEmptyObject) {
    std::string out = "untouched";
    // Extras must be a JSON object with at least one member, and each refusal leaves the output
    // string untouched.
    for (const char* bad : {"[1,2]", "{}", "not json", "\"text\"", "5"}) {
        EXPECT_FALSE(factory.MakeCommandMsg(1, 42, bad, out)) << bad;
        EXPECT_EQ(out, "untouched");
    }
    // An empty extras string is allowed.
    ASSERT_TRUE(factory.MakeCommandMsg(3, 42, "", out));
    EXPECT_EQ(ParseText(out)["skybin_account"].asInt(), 3);
    // The caller's members win over the common ones.
    ASSERT_TRUE(factory.MakeCommandMsg(3, 42, R"({"skybin_account": 8, "x": [1]})", out));
    EXPECT_EQ(ParseText(out)["skybin_account"].asInt(), 8);
}

}  // namespace
