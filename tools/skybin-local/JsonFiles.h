// JSON text in and out, safe member access, and atomic file writes.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace skybin_local {

bool ParseJson(const std::string& text, Json::Value& out);
std::string CompactJson(const Json::Value& value);

// Member access that never throws on a wrong shape.
const Json::Value* Member(const Json::Value& object, const char* key);
std::optional<int64_t> IntMember(const Json::Value& object, const char* key);
std::optional<std::string> StringMember(const Json::Value& object, const char* key);

// Temp file in the same folder, fsync, rename; false leaves the old file.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error);
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace skybin_local
