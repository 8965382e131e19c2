/*
 * Tells whether a server reply reads as a refusal for too many sessions. It lower-cases the reply
 * and looks for any of six phrases anywhere in it; for example, "421 Too many connections"
 * matches.
 */
#include "TwSessionLimitReply.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

bool TwSaysTooManySessions(const std::string& reply) {
    std::string lower = reply;
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<std::string_view, 6> kWords = {"too many", "maximum number", "max number", "limit",
                                                        "already connected", "per ip"};
    return std::any_of(kWords.begin(), kWords.end(),
                       [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}
