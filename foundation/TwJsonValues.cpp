/*
 * Wraps JsonCpp reads so lookups and conversions return nullptr, nullopt or the caller's fallback
 * instead of throwing. Member is the one lookup that every Get function goes through. The integer
 * conversions accept native integers, or whole finite doubles within a range, and ToInt narrows
 * through ToInt64. Compact and Parse configure JsonCpp builders, and Parse turns the reader's
 * exceptions into a plain failure.
 */
#include "TwJsonValues.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace TwJson {

const Json::Value* Member(const Json::Value& object, const char* key) {
    if (!object.isObject()) return nullptr;
    // find takes a key range, so the length is measured first; it returns nullptr for a missing
    // member.
    return object.find(key, key + std::char_traits<char>::length(key));
}

bool HasMember(const Json::Value& object, const char* key) { return Member(object, key) != nullptr; }

std::optional<int64_t> ToInt64(const Json::Value& value) {
    if (value.isInt64()) return value.asInt64();
    if (value.isDouble()) {
        const double d = value.asDouble();
        // The bounds sit just inside the int64 range (2^63 is about 9.22e18), so the cast cannot
        // overflow. Example: 3.0 gives 3, 3.5 gives none, 1e19 gives none.
        if (std::isfinite(d) && std::trunc(d) == d && d >= -9.2e18 && d <= 9.2e18) return static_cast<int64_t>(d);
    }
    return std::nullopt;
}

std::optional<uint64_t> ToUInt64(const Json::Value& value) {
    if (value.isUInt64()) return value.asUInt64();
    if (value.isDouble()) {
        const double d = value.asDouble();
        // The same reasoning applies against 2^64, which is about 1.84e19.
        if (std::isfinite(d) && std::trunc(d) == d && d >= 0 && d <= 1.8e19) return static_cast<uint64_t>(d);
    }
    return std::nullopt;
}

std::optional<int> ToInt(const Json::Value& value) {
    const auto v = ToInt64(value);
    // Example: 3000000000 fits int64 but not int, so it gives none and the Get functions fall
    // back.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*v);
}

int64_t GetInt64(const Json::Value& object, const char* key, int64_t fallback) {
    const Json::Value* v = Member(object, key);
    if (!v) return fallback;
    return ToInt64(*v).value_or(fallback);
}

int GetInt(const Json::Value& object, const char* key, int fallback) {
    const Json::Value* v = Member(object, key);
    if (!v) return fallback;
    return ToInt(*v).value_or(fallback);
}

uint64_t GetUInt64(const Json::Value& object, const char* key, uint64_t fallback) {
    const Json::Value* v = Member(object, key);
    if (!v) return fallback;
    return ToUInt64(*v).value_or(fallback);
}

std::string GetString(const Json::Value& object, const char* key, const std::string& fallback) {
    const Json::Value* v = Member(object, key);
    // A member of any other type, a number included, gives the fallback.
    if (!v || !v->isString()) return fallback;
    return v->asString();
}

std::string ToText(const Json::Value& value) {
    if (value.isString()) return value.asString();
    // JsonCpp may call a whole double such as 3.0 an Int64, so real values are excluded and give
    // empty text. The unsigned branch catches integers above the int64 range.
    if (const auto number = ToInt64(value); number && value.type() != Json::realValue) return std::to_string(*number);
    if (const auto number = ToUInt64(value); number && value.type() != Json::realValue) return std::to_string(*number);
    return {};
}

bool IsArrayMember(const Json::Value& object, const char* key) {
    const Json::Value* v = Member(object, key);
    return v && v->isArray();
}

bool IsObjectMember(const Json::Value& object, const char* key) {
    const Json::Value* v = Member(object, key);
    return v && v->isObject();
}

int GetLenientInt(const Json::Value& object, const char* key, int fallback) {
    const Json::Value* v = Member(object, key);
    if (!v) return fallback;
    if (v->isString()) {
        const std::string text = v->asString();
        size_t i = 0;
        bool negative = false;
        // Only one sign is consumed. Examples: "+7" gives 7, "-7" gives -7, "12ab" gives 12, "abc"
        // gives 0.
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
        long long result = 0;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
            result = result * 10 + (text[i] - '0');
            // Stops as soon as the value passes INT_MAX and clamps: "99999999999" gives INT_MAX,
            // and its negative gives INT_MIN.
            if (result > std::numeric_limits<int>::max()) return negative ? std::numeric_limits<int>::min()
                                                                         : std::numeric_limits<int>::max();
        }
        return static_cast<int>(negative ? -result : result);
    }
    // Non-string members go through ToInt, so booleans and out-of-range numbers give the fallback.
    return ToInt(*v).value_or(fallback);
}

std::string Compact(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // Empty indentation puts the whole value on one line.
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value) + "\n";
}

bool Parse(const std::string& text, Json::Value& out, std::string* errors) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    // Caps the nesting depth the reader accepts.
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string messages;
    // Reset first so that a failed parse always leaves a null value.
    out = Json::Value();
    bool ok = false;
    try {
        ok = reader->parse(text.data(), text.data() + text.size(), &out, &messages);
    } catch (const std::exception& e) {
        // The reader throws on a nesting deeper than its stack limit.
        messages = e.what();
        ok = false;
    }
    if (!ok) out = Json::Value();
    if (errors) *errors = messages;
    return ok;
}

}  // namespace TwJson
