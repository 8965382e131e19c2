// Locale-independent numbers for files and CSS: "1.5", never "1,5".
#pragma once

#include <optional>
#include <string>
#include <string_view>

std::string TwFormatDouble(double value);                  // shortest text that reads back equal
std::string TwFormatFixed(double value, int decimals);     // "%.Nf" in the C locale
std::optional<double> TwParseDouble(std::string_view text);  // whole text must be a number
std::optional<long long> TwParseInteger(std::string_view text);
