#include "TwRtf.h"

#include "TwCp1252.h"
#include "TwUtf8.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Destinations whose content is not part of the document's text.
constexpr std::array<std::string_view, 48> kSkippedDestinations = {
    "fonttbl",   "colortbl",   "stylesheet", "info",      "pict",       "object",     "header",
    "headerl",   "headerr",    "headerf",    "footer",    "footerl",    "footerr",    "footerf",
    "footnote",  "expandedcolortbl", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
    "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst", "nonshppict", "shppict",
    "author",    "operator",   "title",      "subject",   "keywords",   "comment",    "doccomm",
    "company",   "creatim",    "revtim",     "printim",   "buptim",     "txe",        "xe",
    "tc",        "annotation", "atnid",      "atnauthor", "filetbl",    "revtbl",
};

// A control word and the character it produces.
struct Symbol {
    std::string_view word;
    char32_t codePoint;
};

// Control words that stand for one character.
constexpr std::array<Symbol, 16> kCharacterWords = {{
    {"par", U'\n'},       {"line", U'\n'},      {"page", U'\n'},      {"sect", U'\n'},
    {"row", U'\n'},       {"tab", U'\t'},       {"cell", U'\t'},      {"emdash", 0x2014},
    {"endash", 0x2013},   {"bullet", 0x2022},   {"lquote", 0x2018},   {"rquote", 0x2019},
    {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002},
}};

// Longer words are cut to one past this length before lookup, so they never match a known word.
constexpr std::size_t kMaxWordLength = 32;

// Copied into each new group, so changes made inside a group end when it closes.
struct GroupState {
    bool skip = false;
    int unicodeSkip = 1;  // \ucN: fallback characters after each \uN
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class RtfReader {
public:
    explicit RtfReader(std::string_view input) : m_in(input) {}

    std::string read() {
        // The bottom entry stands for the area before the document's first brace; emit writes
        // nothing while only it is on the stack.
        m_groups.push_back(GroupState{});  // outside any group: nothing is read there
        while (m_pos < m_in.size() && !m_done) {
            const char c = m_in[m_pos++];
            switch (c) {
                case '{': openGroup(); break;
                case '}': closeGroup(); break;
                case '\\': readControl(); break;
                case '\r':
                case '\n': break;  // raw line breaks carry no meaning in RTF
                default: plainByte(static_cast<std::uint8_t>(c)); break;
            }
        }
        // A high surrogate still waiting at the end of input becomes U+FFFD.
        flushSurrogate();
        return std::move(m_out);
    }

private:
    GroupState& group() { return m_groups.back(); }

    void openGroup() {
        flushSurrogate();
        m_pendingFallback = 0;
        m_groups.push_back(group());
    }

    // A closing brace with no group open also ends reading.
    void closeGroup() {
        flushSurrogate();
        m_pendingFallback = 0;
        if (m_groups.size() <= 2) {  // the document's own group closes: the rest is not read
            m_done = true;
            return;
        }
        m_groups.pop_back();
    }

    void plainByte(std::uint8_t byte) {
        if (consumeFallback()) return;
        // Control bytes other than tab are dropped; raw CR and LF never reach here.
        if (byte < 0x20 && byte != '\t') return;
        // Every other byte, including those at or above 0x80, is read as code page 1252.
        emit(TwCp1252ToUnicode(byte));
    }

    void readControl() {
        // A backslash at the very end of the input is ignored.
        if (m_pos >= m_in.size()) return;
        const char c = m_in[m_pos];
        if (isLetter(c)) {
            readControlWord();
            return;
        }
        ++m_pos;
        if (c == '\'') {
            readHexEscape();
            return;
        }
        // Control symbols count as one fallback character, like plain bytes.
        if (consumeFallback()) return;
        switch (c) {
            case '\\':
            case '{':
            case '}': emit(static_cast<unsigned char>(c)); break;
            case '\r':
            // A backslash before a raw line break is a line break in the text, which is how
            // TwPlainTextToRtf writes newlines.
            case '\n': emit(U'\n'); break;
            case '~': emit(0x00A0); break;
            case '_': emit(0x2011); break;
            case '*': group().skip = true; break;  // an optional destination we do not know
            default: break;                       // \- and the rest: nothing to show
        }
    }

    void readHexEscape() {
        // Up to two hex digits; a broken escape shows nothing.
        int value = 0;
        int digits = 0;
        while (digits < 2 && m_pos < m_in.size() && hexValue(m_in[m_pos]) >= 0) {
            value = value * 16 + hexValue(m_in[m_pos++]);
            ++digits;
        }
        // A broken escape still uses up one pending fallback character; \'4 followed by a non-hex
        // byte shows nothing.
        if (consumeFallback() || digits < 2) return;
        emit(TwCp1252ToUnicode(static_cast<std::uint8_t>(value)));
    }

    void readControlWord() {
        const std::size_t start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos])) ++m_pos;
        const std::string_view word = m_in.substr(start, std::min(m_pos - start, kMaxWordLength + 1));

        bool hasParameter = false;
        long long parameter = 0;
        bool negative = false;
        // A minus sign counts only when a digit follows; otherwise it stays in the input and is
        // read as text.
        if (m_pos + 1 < m_in.size() && m_in[m_pos] == '-' && isDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            hasParameter = true;
            // Digits stop adding once the value reaches INT_MAX, and the result is clamped, so a
            // long digit run cannot overflow.
            if (parameter < INT_MAX) parameter = parameter * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        parameter = std::min<long long>(parameter, INT_MAX);
        if (negative) parameter = -parameter;
        // One space after a control word is its delimiter and is consumed.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ') ++m_pos;

        if (word == "bin") {  // binary data: skipped whatever the group
            // A negative length skips nothing, and the skip stops at the end of the input.
            const auto length = static_cast<std::size_t>(std::max<long long>(parameter, 0));
            m_pos += std::min(length, m_in.size() - m_pos);
            return;
        }
        if (word == "u" && hasParameter) {
            unicode(parameter);
            return;
        }
        if (consumeFallback()) return;
        if (word == "uc") {
            // The fallback count is clamped to 0 to 16 and stored in the current group only.
            group().unicodeSkip = static_cast<int>(std::clamp<long long>(parameter, 0, 16));
            return;
        }
        // A known non-text destination skips the rest of its group, nested groups included, until
        // that group closes.
        if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) != kSkippedDestinations.end()) {
            group().skip = true;
            return;
        }
        // Control words not listed show nothing.
        for (const Symbol& symbol : kCharacterWords) {
            if (symbol.word == word) {
                emit(symbol.codePoint);
                return;
            }
        }
    }

    void unicode(long long parameter) {
        const char32_t unit = static_cast<char32_t>(parameter < 0 ? parameter + 65536 : parameter) & 0xFFFF;
        if (!group().skip) {
            // A low surrogate after a pending high one forms one code point: 0xD83D then 0xDE00
            // give 0x10000 + (0x3D << 10) + 0x200 = U+1F600. It is appended directly, because emit
            // would first flush the high surrogate.
            if (unit >= 0xDC00 && unit <= 0xDFFF && m_highSurrogate) {
                const char32_t cp = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00);
                m_highSurrogate = 0;
                TwAppendUtf8(m_out, cp);
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A second high surrogate in a row turns the first into U+FFFD.
                flushSurrogate();
                m_highSurrogate = unit;
            } else {
                emit(unit);  // a lone low surrogate becomes U+FFFD there
            }
        }
        m_pendingFallback = group().unicodeSkip;
    }

    // True when this character is the fallback of a preceding \uN.
    bool consumeFallback() {
        if (m_pendingFallback <= 0) return false;
        --m_pendingFallback;
        return true;
    }

    void flushSurrogate() {
        if (m_highSurrogate) {
            m_highSurrogate = 0;
            // Inside a skipped group the unpaired surrogate is discarded without output.
            if (!group().skip) TwAppendUtf8(m_out, 0xFFFD);
        }
    }

    void emit(char32_t cp) {
        // Nothing is written in skipped groups or before the document's group opens.
        if (group().skip || m_groups.size() < 2) return;
        flushSurrogate();
        TwAppendUtf8(m_out, cp);
    }

    std::string_view m_in;
    std::size_t m_pos = 0;
    std::vector<GroupState> m_groups;
    std::string m_out;
    int m_pendingFallback = 0;
    char32_t m_highSurrogate = 0;
    bool m_done = false;
};

bool startsAsRtf(std::string_view data) {
    // Leading spaces, tabs and line breaks are allowed before the required {\rtf.
    const std::size_t first = data.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && data.substr(first, 5) == "{\\rtf";
}

void appendEscaped(std::string& out, char32_t cp) {
    switch (cp) {
        case U'\\': out += "\\\\"; return;
        case U'{': out += "\\{"; return;
        case U'}': out += "\\}"; return;
        case U'\n': out += "\\\n"; return;
        case U'\t': out += "\\tab "; return;
        default: break;
    }
    if (cp < 0x20 || cp == 0x7F) return;  // other control characters have no place in text
    if (cp < 0x80) {
        out += static_cast<char>(cp);
        return;
    }
    if (const auto byte = TwUnicodeToCp1252(cp); byte && *byte >= 0xA0) {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\'";
        out += kHex[*byte >> 4];
        out += kHex[*byte & 0x0F];
        return;
    }
    const auto unit = [&out](char32_t value) {
        out += "\\u" + std::to_string(value > 0x7FFF ? static_cast<long>(value) - 65536 : static_cast<long>(value)) +
               "?";
    };
    if (cp > 0xFFFF) {
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        unit(cp);
    }
}

}  // namespace

std::string TwRtfToPlainText(std::string_view rtf) {
    // Text that does not start as RTF is taken as plain text when it is valid UTF-8; otherwise the
    // result is an empty string.
    if (!startsAsRtf(rtf)) return TwIsValidUtf8(rtf) ? std::string(rtf) : std::string();
    return RtfReader(rtf).read();
}

std::string TwPlainTextToRtf(std::string_view utf8) {
    std::string out =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n"
        "{\\colortbl;\\red0\\green0\\blue0;}\n"
        "\\pard\\f0\\fs24\\cf1 ";
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = TwNextUtf8(utf8, pos);
        // CR LF and a lone CR both become one newline.
        if (cp == U'\r') {
            if (pos < utf8.size() && utf8[pos] == '\n') ++pos;
            cp = U'\n';
        }
        appendEscaped(out, cp);
    }
    // Closes the document group opened by the header.
    out += "}";
    return out;
}
