// Reading and writing JSON values without ever throwing: replies come from
// the network, so every member may be missing, of another type, or out of
// range. JsonCpp throws on a wrong-typed access; these helpers never do.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace TwJson {

// The member `key` of `object`, or nullptr when `object` is no object or has
// no such member.
const Json::Value* Member(const Json::Value& object, const char* key);

bool HasMember(const Json::Value& object, const char* key);

// Integers: a JSON integer in range; a whole-valued double in range; nothing
// for any other type.
std::optional<int64_t> ToInt64(const Json::Value& value);
std::optional<uint64_t> ToUInt64(const Json::Value& value);
std::optional<int> ToInt(const Json::Value& value);

int64_t GetInt64(const Json::Value& object, const char* key, int64_t fallback);
int GetInt(const Json::Value& object, const char* key, int fallback);
uint64_t GetUInt64(const Json::Value& object, const char* key, uint64_t fallback);
std::string GetString(const Json::Value& object, const char* key, const std::string& fallback = {});
bool IsArrayMember(const Json::Value& object, const char* key);
// A text, or an integer written in decimal; empty for every other type.
std::string ToText(const Json::Value& value);
bool IsObjectMember(const Json::Value& object, const char* key);

// An integer given as a number or as a text of decimal digits; a text is read
// by its leading digits (an optional sign first), a text without digits reads
// as 0. Other types give `fallback`.
int GetLenientInt(const Json::Value& object, const char* key, int fallback);

// Compact text: no blanks between tokens, members in ascending byte order of
// their keys, UTF-8 kept as is, a line feed after the value.
std::string Compact(const Json::Value& value);

// Parses text (comments allowed). Fails on invalid JSON; `errors` receives
// the reader's formatted messages.
bool Parse(const std::string& text, Json::Value& out, std::string* errors = nullptr);

}  // namespace TwJson
