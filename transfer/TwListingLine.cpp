/*
 * Classifies one listing line by trying fixed-layout readers in turn, each walking the line left
 * to right with a Cursor that never goes back. A reader checks every token it needs before it
 * resets and fills the entry, so a rejected form leaves the entry untouched for the next reader.
 * Dates go through SetLocalTime, which keeps the reset entry's time of zero when the parts are out
 * of range. ListingFormLabel gives the matched form a name for the log.
 */
#include "TwListingLine.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// A carriage return counts as blank, so a line that ends in "\r\n" loses its "\r" with the other
// trailing blanks.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\v' || c == L'\f'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
// Only ASCII letters are lowered; other characters come back unchanged.
wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Walks a line token by token; never goes back.
class Cursor {
public:
    explicit Cursor(std::wstring_view text) : m_text(text) {}

    // The next run of non-blank characters after the blanks at the cursor.
    std::wstring_view Token() {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
        // At the end of the line the token is empty, which every AllOf test rejects, so a line
        // with too few columns fails.
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !IsBlank(m_text[m_pos])) ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    // The rest after at least one blank, trailing blanks removed; empty when
    // there is no blank or nothing follows.
    std::wstring_view Rest() {
        // Without a blank right after the last token the name is empty and the reader rejects the
        // line; inner blanks stay, so "my file.txt" is kept whole.
        if (m_pos >= m_text.size() || !IsBlank(m_text[m_pos])) return {};
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos])) ++m_pos;
        size_t end = m_text.size();
        while (end > m_pos && IsBlank(m_text[end - 1])) --end;
        return m_text.substr(m_pos, end - m_pos);
    }

private:
    std::wstring_view m_text;
    size_t m_pos = 0;
};

bool AllOf(std::wstring_view token, bool (*test)(wchar_t)) {
    // An empty token fails, so a missing column can never pass as a number or a date.
    if (token.empty()) return false;
    for (const wchar_t c : token) {
        if (!test(c)) return false;
    }
    return true;
}

bool IsPermChar(wchar_t c) {
    switch (Lower(c)) {
        case L'-': case L'r': case L'w': case L'x': case L'd':
        case L't': case L's': case L'l':
            return true;
        default:
            return false;
    }
}

// Ten permission characters, optionally followed by an ACL or security
// context marker ("+", ".", "@").
bool IsPermissions(std::wstring_view token) {
    // An eleventh character is accepted only as one of the three markers: "drwxr-xr-x@" passes,
    // while "drwxr-xr-x?" fails because it stays eleven long.
    if (token.size() == 11 && (token[10] == L'+' || token[10] == L'.' || token[10] == L'@')) {
        token = token.substr(0, 10);
    }
    return token.size() == 10 && AllOf(token, IsPermChar);
}

// Decimal digits, saturating instead of overflowing.
uint64_t Number(std::wstring_view digits) {
    uint64_t value = 0;
    for (const wchar_t c : digits) {
        // Reading stops at the first non-digit: "12a3" gives 12.
        if (!IsDigit(c)) break;
        const uint64_t digit = static_cast<uint64_t>(c - L'0');
        // This tests whether value * 10 + digit would pass UINT64_MAX before multiplying; a size
        // of 21 digits gives UINT64_MAX.
        if (value > (UINT64_MAX - digit) / 10) return UINT64_MAX;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<int> MonthNumber(std::wstring_view token) {
    static constexpr std::array<const wchar_t*, 12> kMonths = {L"jan", L"feb", L"mar", L"apr", L"may", L"jun",
                                                               L"jul", L"aug", L"sep", L"oct", L"nov", L"dec"};
    // The match ignores case: "MAR" and "mar" both give 2, counted from January as 0.
    if (token.size() != 3) return std::nullopt;
    for (size_t m = 0; m < kMonths.size(); ++m) {
        if (Lower(token[0]) == kMonths[m][0] && Lower(token[1]) == kMonths[m][1] && Lower(token[2]) == kMonths[m][2]) {
            return static_cast<int>(m);
        }
    }
    // Three letters in another language: read as January, like a name
    // nobody can place.
    const bool letters = iswalpha(static_cast<wint_t>(token[0])) && iswalpha(static_cast<wint_t>(token[1])) &&
                         iswalpha(static_cast<wint_t>(token[2]));
    return letters ? std::optional<int>(0) : std::nullopt;
}

void SetLocalTime(TwListingEntry& entry, int day, int month, int year, int hour, int minute) {
    // Out-of-range parts leave modTime as it is; for a freshly reset entry that is time zero.
    if (year <= 0 || year > 9999 || month < 0 || month > 11 || hour > 23 || minute > 59) return;
    const auto wxMonth = static_cast<wxDateTime::Month>(month);
    // GetNumberOfDays knows leap years, so February 29 is accepted only in those years and April
    // 31 never.
    if (day < 1 || day > wxDateTime::GetNumberOfDays(wxMonth, year)) return;
    entry.modTime = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxMonth, year,
                               static_cast<wxDateTime::wxDateTime_t>(hour),
                               static_cast<wxDateTime::wxDateTime_t>(minute), 0);
}

bool IsTimeOrYear(wchar_t c) { return IsDigit(c) || c == L':'; }

TwListingForm ReadUnix(std::wstring_view line, bool withGroup, const wxDateTime& now, TwListingEntry& entry) {
    Cursor cursor(line);
    const std::wstring_view perms = cursor.Token();
    if (!IsPermissions(perms)) return TwListingForm::None;
    // The link count must be a non-empty run of digits; a missing column fails here.
    if (!AllOf(cursor.Token(), IsDigit)) return TwListingForm::None;  // link count
    const std::wstring_view owner = cursor.Token();
    // In the form without a group the next token is the size, so the columns shift by one.
    const std::wstring_view group = withGroup ? cursor.Token() : std::wstring_view();
    const std::wstring_view size = cursor.Token();
    const std::wstring_view month = cursor.Token();
    const std::wstring_view day = cursor.Token();
    const std::wstring_view timeOrYear = cursor.Token();
    // Sizes with separators such as "1,234" fail the Unix forms and are left to the Windows
    // reader.
    if (owner.empty() || (withGroup && group.empty()) || !AllOf(size, IsDigit)) return TwListingForm::None;
    const std::optional<int> monthNumber = MonthNumber(month);
    if (!monthNumber || !AllOf(day, IsDigit) || day.size() > 4 || !AllOf(timeOrYear, IsTimeOrYear)) {
        return TwListingForm::None;
    }
    const std::wstring_view name = cursor.Rest();
    if (name.empty()) return TwListingForm::None;

    // Reached only after every check has passed, so a rejected line never changes the entry.
    entry = TwListingEntry{};
    entry.SetPerms(wxString(perms.data(), perms.size()));
    entry.owner = wxString(owner.data(), owner.size());
    entry.group = wxString(group.data(), group.size());
    entry.size = Number(size);
    entry.name = wxString(name.data(), name.size());

    int year = 0, hour = 0, minute = 0;
    const size_t colon = timeOrYear.find(L':');
    if (colon == std::wstring_view::npos) {
        // A year column is capped at 99999, and SetLocalTime then refuses anything above 9999.
        year = static_cast<int>(std::min<uint64_t>(Number(timeOrYear), 99999));
    } else {
        hour = static_cast<int>(std::min<uint64_t>(Number(timeOrYear.substr(0, colon)), 99));
        minute = static_cast<int>(std::min<uint64_t>(Number(timeOrYear.substr(colon + 1)), 99));
        year = now.GetYear();
        // Months count from 0 on both sides: when now is March (2), a "Nov" entry (10) gets last
        // year and a "Feb" entry (1) this year.
        if (*monthNumber > static_cast<int>(now.GetMonth())) --year;
    }
    // The day is capped at 99 before SetLocalTime checks it against the month's length.
    SetLocalTime(entry, static_cast<int>(std::min<uint64_t>(Number(day), 99)), *monthNumber, year, hour, minute);
    return withGroup ? TwListingForm::Unix : TwListingForm::UnixNoGroup;
}

bool IsDateChar(wchar_t c) { return IsDigit(c) || c == L'/' || c == L'-'; }
bool IsClockChar(wchar_t c) {
    const wchar_t l = Lower(c);
    return IsDigit(c) || c == L':' || l == L'a' || l == L'p' || l == L'm';
}
bool IsSizeChar(wchar_t c) { return IsDigit(c) || c == L',' || c == L'.'; }

// Up to three numbers of a date separated by "-" or "/".
std::array<int, 3> DateParts(std::wstring_view token, int& count, size_t& firstWidth) {
    std::array<int, 3> parts{0, 0, 0};
    count = 0;
    firstWidth = 0;
    size_t start = 0;
    // Each separator is one character of any kind; "2012--01" stops after 2012 with a count of 1.
    while (start <= token.size() && count < 3) {
        size_t end = start;
        while (end < token.size() && IsDigit(token[end])) ++end;
        // A run without digits ends the scan, so count tells how many leading parts were read.
        if (end == start) break;
        if (count == 0) firstWidth = end - start;
        parts[static_cast<size_t>(count++)] = static_cast<int>(std::min<uint64_t>(Number(token.substr(start, end - start)), 9999));
        // The bounds check ends the loop once the token is used up, before start moves past its
        // end.
        if (end >= token.size()) break;
        start = end + 1;
    }
    return parts;
}

TwListingForm ReadWindows(std::wstring_view line, TwListingEntry& entry) {
    Cursor cursor(line);
    const std::wstring_view date = cursor.Token();
    const std::wstring_view clock = cursor.Token();
    const std::wstring_view sizeOrDir = cursor.Token();
    if (!AllOf(date, IsDateChar) || !AllOf(clock, IsClockChar)) return TwListingForm::None;
    // Only these two spellings mark a folder; "<Dir>" falls to the size test and fails.
    const bool folder = sizeOrDir == L"<DIR>" || sizeOrDir == L"<dir>";
    if (!folder && !AllOf(sizeOrDir, IsSizeChar)) return TwListingForm::None;
    const std::wstring_view name = cursor.Rest();
    if (name.empty()) return TwListingForm::None;

    entry = TwListingEntry{};
    entry.name = wxString(name.data(), name.size());
    if (folder) {
        entry.SetPerms("d---------");
    } else {
        entry.SetPerms("----------");
        // Thousands separators are skipped: "1,234" is 1234 bytes.
        uint64_t size = 0;
        for (const wchar_t c : sizeOrDir) {
            if (!IsDigit(c)) continue;
            const uint64_t digit = static_cast<uint64_t>(c - L'0');
            // Unlike Number, an overflowing size keeps the digits read so far rather than
            // saturating.
            if (size > (UINT64_MAX - digit) / 10) break;
            size = size * 10 + digit;
        }
        entry.size = size;
    }

    int count = 0;
    size_t firstWidth = 0;
    const std::array<int, 3> parts = DateParts(date, count, firstWidth);
    // With fewer than three date parts the line is still taken as Windows, keeping time zero.
    if (count == 3) {
        // 2012-01-15 or 01-15-12.
        int year = firstWidth == 4 ? parts[0] : parts[2];
        const int month = firstWidth == 4 ? parts[1] : parts[0];
        const int day = firstWidth == 4 ? parts[2] : parts[1];
        // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950; wider years are kept
        // as they are.
        if (year <= 49) {
            year += 2000;
        } else if (year <= 99) {
            year += 1900;
        }
        int hour = 0, minute = 0;
        const size_t colon = clock.find(L':');
        if (colon != std::wstring_view::npos) {
            // Number stops at the first letter, so "10:32PM" gives hour 10 and minute 32.
            hour = static_cast<int>(std::min<uint64_t>(Number(clock.substr(0, colon)), 99));
            minute = static_cast<int>(std::min<uint64_t>(Number(clock.substr(colon + 1)), 99));
        }
        // The suffix is read from the second-to-last character: in "10:32PM" that is 'P', giving
        // hour 22, while "12:05AM" gives hour 0; a 24-hour "22:10" has a digit there and is kept.
        const bool pm = clock.size() >= 2 && Lower(clock[clock.size() - 2]) == L'p';
        const bool am = clock.size() >= 2 && Lower(clock[clock.size() - 2]) == L'a';
        if (pm && hour < 12) hour += 12;
        if (am && hour == 12) hour = 0;
        SetLocalTime(entry, day, month - 1, year, hour, minute);
    }
    return TwListingForm::Windows;
}

}  // namespace

TwListingForm ReadListingLine(std::wstring_view line, const wxDateTime& now, TwListingEntry& entry) {
    // With the group column is tried first; a line without it then fails because its month lands
    // in the size column, and only then is the shorter form read.
    TwListingForm form = ReadUnix(line, true, now, entry);
    if (form == TwListingForm::None) form = ReadUnix(line, false, now, entry);
    if (form == TwListingForm::None) form = ReadWindows(line, entry);
    return form;
}

const char* ListingFormLabel(TwListingForm form) {
    switch (form) {
        case TwListingForm::Unix: return "RX_LINUX";
        case TwListingForm::UnixNoGroup: return "RX_LINUX_NO_GROUP";
        case TwListingForm::Windows: return "RX_WINDOWS";
        case TwListingForm::None: break;
    }
    // None has no label and gives an empty string.
    return "";
}
