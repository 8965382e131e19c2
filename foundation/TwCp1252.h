// Windows-1252, the code page of RTF's \'hh escapes and of older photo captions.
#pragma once

#include <cstdint>
#include <optional>

// The Unicode code point of a Windows-1252 byte (undefined bytes map to
// the C1 control of the same value, as Windows does).
char32_t TwCp1252ToUnicode(std::uint8_t byte);

// The Windows-1252 byte of a code point, or none when it has none.
std::optional<std::uint8_t> TwUnicodeToCp1252(char32_t codePoint);
