// Minimal UTF-8 helpers for the text readers (RTF, photo metadata).
#pragma once

#include <string>
#include <string_view>

void TwAppendUtf8(std::string& out, char32_t codePoint);

// Decodes the code point at text[pos] and advances pos; invalid or
// truncated sequences give U+FFFD and advance by one byte.
char32_t TwNextUtf8(std::string_view text, std::size_t& pos);

bool TwIsValidUtf8(std::string_view text);
