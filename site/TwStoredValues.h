// How stored site values are read through their text or number value, so
// that files written with numbers as text ("7", "1", "1.500000") and files
// with real numbers read alike. Values of another kind (data, arrays,
// dictionaries) read as none, which callers treat like an absent key.
#pragma once

#include "TwPlist.h"

#include <cstdint>
#include <optional>

// The leading decimal number of a text after white space (0 when there is
// none), saturated to 32 bits; numbers as they are.
std::optional<std::int32_t> TwStoredInteger(const TwPlistValue& value);

// Text: after white space, an optional sign and leading zeros, true when the
// first character is Y, y, T, t or a digit 1-9. Numbers: non-zero.
std::optional<bool> TwStoredBool(const TwPlistValue& value);

// The leading floating-point number of a text (0 when there is none);
// numbers as they are. Never NaN or infinite.
std::optional<double> TwStoredDouble(const TwPlistValue& value);
