/*
 * Turns a listing buffer into entries: it splits the text into lines, skips blank ones and passes
 * each to ReadListingLine with one shared notion of now. Lines that no reader accepts are counted
 * as unparsed, except a first line and a cut-off last one, and Unix entries for ".", ".." and
 * hidden names are filtered out. Timing and failures are logged through the transfer trace.
 * findFileName parses with hidden names kept and looks for the job's remote name.
 */
#include "TwListingParser.h"

#include "TwListingLine.h"
#include "TwTransferJob.h"
#include "TwTransferTrace.h"

#include <chrono>
#include <string>
#include <vector>

namespace {

bool IsBlankLine(std::wstring_view line) {
    for (const wchar_t c : line) {
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\v' && c != L'\f') return false;
    }
    return true;
}

// The lines of a buffer; runs of line feeds give no empty lines.
std::vector<std::wstring_view> SplitLines(std::wstring_view text) {
    std::vector<std::wstring_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        // Empty stretches between line feeds are skipped here; a line made only of blanks still
        // comes through and is skipped by the caller.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool Dropped(const TwListingEntry& entry, bool showHidden) {
    const wxString name = entry.EntryName();
    return name == "." || name == ".." || (!showHidden && name.StartsWith("."));
}

}  // namespace

TwListingParser* TwListingParser::GetInstance() {
    // A function-local static is built once, on first use, even with many threads calling.
    static TwListingParser instance;
    return &instance;
}

bool TwListingParser::parseFtp(const wxString& buffer, TwListingEntries& list, bool showHidden) {
    if (buffer.empty()) {
        TRANSFER_LOG(TS_WARNING, "Empty buffer received.");
        return true;
    }
    TRANSFER_LOG_VERBOSE(buffer);
    const auto started = std::chrono::steady_clock::now();
    const std::wstring text = buffer.ToStdWstring();
    const std::vector<std::wstring_view> lines = SplitLines(text);
    // lastLine marks one past the last non-blank line, so a cut-off final line can be told apart
    // from trailing blank lines.
    size_t lastLine = lines.size();
    while (lastLine > 0 && IsBlankLine(lines[lastLine - 1])) --lastLine;

    const wxDateTime now = wxDateTime::Now();
    const size_t sizeBefore = list.size();
    int counted = 0, dropped = 0, unparsed = 0;
    TwListingForm lastForm = TwListingForm::None;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (IsBlankLine(lines[i])) continue;
        ++counted;
        TwListingEntry entry;
        const TwListingForm form = ReadListingLine(lines[i], now, entry);
        if (form == TwListingForm::None) {
            // The first counted line, such as a "total 12" header, and the last non-blank line are
            // not held against the result.
            if (counted != 1 && i + 1 != lastLine) ++unparsed;
            continue;
        }
        lastForm = form;
        // Only the Unix forms are filtered; Windows "." or ".." lines are kept as they are.
        if (form != TwListingForm::Windows && Dropped(entry, showHidden)) {
            ++dropped;
            continue;
        }
        list.push_back(std::move(entry));
    }

    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    TRANSFER_LOG(TS_MESSAGE, wxString::Format("FTP parsing used expression: %s on %d lines in %d ms ",
                                              ListingFormLabel(lastForm), counted, static_cast<int>(elapsed.count())));
    if (unparsed > 0) {
        TRANSFER_LOG_VERBOSE("Some lines could not be parsed in this buffer by parseFtp:\n" + buffer);
    }
    // The warning is given only when nothing was appended and at least one line was not filtered
    // out, so a listing of only "." and ".." stays quiet.
    if (list.size() == sizeBefore && dropped < counted) {
        TRANSFER_LOG(TS_WARNING, "WARNING no directory lines matched, check RegEx.");
    }
    return unparsed == 0;
}

bool TwListingParser::findFileName(TwTransferJob* job, const wxString& listing, bool wantInfo, wxDateTime* time) {
    // Set to missing up front, so it stays 2 unless a match below changes it.
    if (wantInfo) job->targetStatus = 2;
    TwListingEntries entries;
    // The name asked for may itself be hidden (a temporary upload name).
    parseFtp(listing, entries, true);
    for (const TwListingEntry& entry : entries) {
        // EntryName drops a link's target, so a link matches by its own name; the comparison is
        // exact and keeps case.
        if (entry.EntryName() != job->remoteName) continue;
        if (wantInfo) {
            job->fileSize = static_cast<int64_t>(entry.size);
            // This stores wxDateTime's internal value, milliseconds since the epoch.
            job->localModTime = entry.modTime.GetValue().GetValue();
            job->targetStatus = 4;
        }
        if (time) *time = entry.modTime;
        return true;
    }
    return false;
}
