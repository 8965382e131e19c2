/*
 * Wraps jsoncpp so JSON is parsed and written without exceptions escaping, object members of
 * unknown shape are read as optional values, and files are replaced in one step. The member
 * readers return nothing on a missing key or a wrong type.
 */
#include "JsonFiles.h"

#include "Crypto.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace skybin_local {

bool ParseJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder builder;
    // Caps nesting depth at 100 so deeply nested input is rejected instead of exhausting the
    // stack; going past it throws, and the catch below turns that into false.
    builder["stackLimit"] = 100;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text.data(), text.data() + text.size(), &out, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

std::string CompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // No indentation gives a single line, and emitUTF8 writes non-ASCII text as raw UTF-8 rather
    // than as escapes.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

const Json::Value* Member(const Json::Value& object, const char* key) {
    if (!object.isObject()) return nullptr;
    return object.find(key, key + std::char_traits<char>::length(key));
}

std::optional<int64_t> IntMember(const Json::Value& object, const char* key) {
    const Json::Value* v = Member(object, key);
    if (!v) return std::nullopt;
    if (v->isInt64()) return v->asInt64();
    if (v->isDouble()) {
        const double d = v->asDouble();
        // A double counts only when it is finite, whole and below 9e15 in magnitude, so 3.0 gives
        // 3 while 2.5, NaN or 1e16 give nothing.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 9e15) return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<std::string> StringMember(const Json::Value& object, const char* key) {
    const Json::Value* v = Member(object, key);
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    // The temp file sits in the target's folder, so the rename stays on one filesystem; O_EXCL
    // below refuses to reuse a file that already exists.
    const std::filesystem::path temp = path.parent_path() / ("." + path.filename().string() + "." + RandomToken(6));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + temp.string();
        return false;
    }
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // A short write, a failed write or a failed fsync fails the call before the rename, so the
    // target keeps its old contents.
    const bool ok = written == bytes.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !in.bad();
}

}  // namespace skybin_local
