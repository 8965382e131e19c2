/*
 * Converts numbers to and from text with std::to_chars and std::from_chars, which do not depend on
 * the locale. Before parsing, surrounding whitespace and one leading "+" are removed, and the
 * input counts only if it is consumed to its end.
 */
#include "TwNumbers.h"

#include <charconv>
#include <cmath>

std::string TwFormatDouble(double value) {
    // Infinity and NaN print as "0". Finite values use the shortest form that parses back to the
    // same double.
    if (!std::isfinite(value)) return "0";
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

std::string TwFormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) value = 0;
    char buf[512];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // Fails when the fixed text does not fit in 512 bytes, for example 1e300 with 250 decimals. A
    // normal case: TwFormatFixed(3.14159, 2) gives "3.14".
    if (result.ec != std::errc()) return "0";
    return std::string(buf, result.ptr);
}

namespace {
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    // from_chars rejects a leading plus sign, so " +12 " becomes "12". Whitespace after the sign
    // stays, so "+ 5" fails to parse.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    return text;
}
}  // namespace

std::optional<double> TwParseDouble(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects trailing text such as "12abc", out-of-range values, and the "inf" and "nan"
    // spellings that from_chars accepts.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> TwParseInteger(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;
    long long value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Base 10 only, so "1.5" stops at the dot and fails.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}
