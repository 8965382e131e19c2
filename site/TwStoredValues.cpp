/*
 * Reads stored plist values as a 32-bit integer, a bool or a double, whether they were saved as
 * numbers or as text. Number types go through asDouble. Text is parsed by hand for integers and
 * bools and with from_chars for doubles, after skipping leading white space. Any other value type
 * gives none.
 */
#include "TwStoredValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view afterBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    return text;
}

// NaN becomes 0, values outside the int32 range clamp to its ends, and the rest truncate toward
// zero: 2.9 gives 2, -2.9 gives -2, and 3e9 gives 2147483647.
std::int32_t saturated(long double value) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(value)) return 0;
    if (value <= lo) return lo;
    if (value >= hi) return hi;
    return static_cast<std::int32_t>(value);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::int32_t> TwStoredInteger(const TwPlistValue& value) {
    switch (value.type()) {
        case TwPlistValue::Type::Integer:
        case TwPlistValue::Type::Boolean:
        case TwPlistValue::Type::Real:
            return saturated(static_cast<long double>(value.asDouble(0)));
        case TwPlistValue::Type::String: {
            std::string_view text = afterBlanks(value.rawBytes());
            bool negative = false;
            if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
                negative = text.front() == '-';
                text.remove_prefix(1);
            }
            long double number = 0;
            for (const char c : text) {
                if (!isDigit(c)) break;
                // Digits stop at the first non-digit, and the cap keeps long digit runs bounded
                // while staying above the int32 range. For example, "  -0042abc" gives -42, "abc"
                // gives 0, and fourteen nines cap at 1e12 and saturate to 2147483647.
                number = std::min<long double>(number * 10 + (c - '0'), 1e12L);
            }
            return saturated(negative ? -number : number);
        }
        default:
            return std::nullopt;
    }
}

std::optional<bool> TwStoredBool(const TwPlistValue& value) {
    switch (value.type()) {
        case TwPlistValue::Type::Integer:
        case TwPlistValue::Type::Boolean:
        case TwPlistValue::Type::Real:
            return value.asDouble(0) != 0;
        case TwPlistValue::Type::String: {
            std::string_view text = afterBlanks(value.rawBytes());
            if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
            while (!text.empty() && text.front() == '0') text.remove_prefix(1);
            if (text.empty()) return false;
            const char c = text.front();
            return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
        }
        default:
            return std::nullopt;
    }
}

std::optional<double> TwStoredDouble(const TwPlistValue& value) {
    switch (value.type()) {
        case TwPlistValue::Type::Integer:
        case TwPlistValue::Type::Boolean:
        case TwPlistValue::Type::Real: {
            const double number = value.asDouble(0);
            // Infinite or NaN numbers read as 0, as the header promises.
            return std::isfinite(number) ? number : 0.0;
        }
        case TwPlistValue::Type::String: {
            std::string_view text = afterBlanks(value.rawBytes());
            // from_chars accepts a leading minus but not a plus, so only the plus is removed here.
            if (!text.empty() && text.front() == '+') text.remove_prefix(1);
            double number = 0;
            // from_chars takes the longest leading number and ignores the rest.
            const auto result = std::from_chars(text.data(), text.data() + text.size(), number,
                                                std::chars_format::general);
            // Unparsable text ("abc") and out-of-range text ("1e999") both read as 0, while
            // "1.500000" reads as 1.5.
            if (result.ec != std::errc() || !std::isfinite(number)) return 0.0;
            return number;
        }
        default:
            return std::nullopt;
    }
}
