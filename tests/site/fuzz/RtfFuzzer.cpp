// Feeds arbitrary bytes to the RTF reader, and checks that the writer's
// documents read back as the text they were made from.
#include "TwRtf.h"
#include "TwUtf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string text = TwRtfToPlainText(input);
    if (!TwIsValidUtf8(text)) std::abort();

    // The text the writer keeps: valid UTF-8, line breaks as line feeds, no
    // other control characters.
    std::string expected;
    std::size_t pos = 0;
    while (pos < input.size()) {
        char32_t cp = TwNextUtf8(input, pos);
        if (cp == U'\r') {
            if (pos < input.size() && input[pos] == '\n') ++pos;
            cp = U'\n';
        }
        if ((cp < 0x20 && cp != U'\n' && cp != U'\t') || cp == 0x7F) continue;
        TwAppendUtf8(expected, cp);
    }
    if (TwRtfToPlainText(TwPlainTextToRtf(input)) != expected) std::abort();
    return 0;
}
