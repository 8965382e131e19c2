/*
 * Checks that the reply parser and the JSON accessors give defined results on malformed or oddly
 * shaped input. TwReplyParser parses a reply, exposes its message id and error messages, and keeps
 * a current root that SetRoot moves. The TwJson helpers read a typed member or else return the
 * caller's default.
 */
#include "TwJsonValues.h"
#include "TwReplyParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JsonParserTest, BadRepliesGiveADefinedFailure) {
    // Even text that parses, such as an empty object or an empty array, counts as a failed reply.
    // A run of 100000 opening brackets must also be refused.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"html page", "<html><body>Bad gateway</body></html>"},
        {"doctype", "<!DOCTYPE html><html></html>"},
        {"empty object", "{}"},
        {"empty array", "[]"},
        {"truncated", "{\"response\": {\"message_id\": 100100"},
        {"deep nesting", std::string(100000, '[')},
        {"binary", std::string("\x00\xff\xfe{", 4)},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        TwReplyParser parser;
        EXPECT_FALSE(parser.Parse(text));
        // After a failed parse the message id is -1 and at least one error message is available.
        EXPECT_EQ(parser.GetMsgId(), -1);
        std::string errors;
        EXPECT_TRUE(parser.GetErrorMessages(errors));
        EXPECT_FALSE(errors.empty());
        EXPECT_FALSE(parser.SetRoot("response"));
    }
}

TEST(JsonParserTest, MessageIdIsReadFromTheResponseOnly) {
    // The id comes only from an integer response.message_id that fits the id's range. A string,
    // 1e300 or 99999999999 give -1 although the parse itself succeeds, and a line comment before
    // the object is accepted.
    const std::vector<std::pair<const char*, int>> cases = {
        {R"({"response": {"message_id": 100100, "status": "success"}})", 100100},
        {R"({"headers": {"message_id": 100100}})", -1},
        {R"({"response": {"message_id": "100100"}})", -1},
        {R"({"response": {"message_id": 1e300}})", -1},
        {R"({"response": {"message_id": 99999999999}})", -1},
        {R"({"response": [1, 2]})", -1},
        {R"([{"response": {"message_id": 1}}])", -1},
        {R"(// a comment is allowed
            {"response": {"message_id": 300200}})", 300200},
    };
    for (const auto& [text, id] : cases) {
        TwReplyParser parser;
        EXPECT_TRUE(parser.Parse(text)) << text;
        EXPECT_EQ(parser.GetMsgId(), id) << text;
        // On success GetErrorMessages returns false and empties the string it is given.
        std::string errors = "x";
        EXPECT_FALSE(parser.GetErrorMessages(errors));
        EXPECT_TRUE(errors.empty());
    }
}

TEST(JsonParserTest, SetRootMovesDownOrBackToTheDocument) {
    TwReplyParser parser;
    ASSERT_TRUE(parser.Parse(R"({"response": {"status": "success", "inner": {"a": 1}}})"));
    EXPECT_TRUE(parser.SetRoot("response"));
    EXPECT_EQ(parser.GetRoot()["status"].asString(), "success");
    // SetRoot descends from the current root, so "inner" is found inside response. A failed
    // SetRoot returns the root to the whole document.
    EXPECT_TRUE(parser.SetRoot("inner"));
    EXPECT_EQ(parser.GetRoot()["a"].asInt(), 1);
    EXPECT_FALSE(parser.SetRoot("missing"));
    EXPECT_TRUE(parser.GetRoot().isMember("response"));
    // Given text, SetRoot parses that text first and then descends into it; text that does not
    // parse makes it fail.
    EXPECT_TRUE(parser.SetRoot("headers", R"({"headers": {"status": "failed"}})"));
    EXPECT_EQ(parser.GetRoot()["status"].asString(), "failed");
    EXPECT_FALSE(parser.SetRoot("headers", "garbage"));
}

TEST(JsonValuesTest, AccessorsNeverThrowOnWrongShapes) {
    Json::Value v;
    ASSERT_TRUE(TwJson::Parse(R"({"i": 17, "s": "17abc", "n": "none", "big": 1e30, "neg": -5, "f": 1.5,
                                   "arr": [1], "obj": {}, "huge": 18446744073709551615})",
                               v));
    // GetInt is strict: a numeric string, a value beyond int and a fraction such as 1.5 all give
    // the default. GetLenientInt reads leading digits, so "17abc" gives 17, and text with no
    // digits gives 0 rather than the default.
    EXPECT_EQ(TwJson::GetInt(v, "i", -1), 17);
    EXPECT_EQ(TwJson::GetInt(v, "s", -1), -1);
    EXPECT_EQ(TwJson::GetLenientInt(v, "s", -1), 17);
    EXPECT_EQ(TwJson::GetLenientInt(v, "n", -1), 0);
    EXPECT_EQ(TwJson::GetInt(v, "big", -1), -1);
    EXPECT_EQ(TwJson::GetInt(v, "f", -1), -1);
    // Unsigned reads refuse negatives. The largest 64-bit unsigned value reads as UINT64_MAX but
    // is out of range for GetInt64.
    EXPECT_EQ(TwJson::GetUInt64(v, "neg", 9), 9u);
    EXPECT_EQ(TwJson::GetUInt64(v, "huge", 0), UINT64_MAX);
    EXPECT_EQ(TwJson::GetInt64(v, "huge", -1), -1);
    // A number is not converted to a string.
    EXPECT_EQ(TwJson::GetString(v, "i", "d"), "d");
    EXPECT_TRUE(TwJson::IsArrayMember(v, "arr"));
    EXPECT_FALSE(TwJson::IsArrayMember(v, "obj"));
    const Json::Value array = v["arr"];
    // Member on an array returns the null pointer, and GetInt on a plain string value returns the
    // default.
    EXPECT_EQ(TwJson::Member(array, "x"), nullptr);
    EXPECT_EQ(TwJson::GetInt(Json::Value("text"), "x", 4), 4);
}

}  // namespace
