/*
 * Turns one import's counts and refusals into the message over the photo grid. headline() compares
 * added with offered. reasonLines() groups refusals under a fixed order of titled reasons, then
 * gives Other refusals one line each with the library's detail. It ends with a line when the
 * library list was not saved. text() joins the headline and these lines with line breaks.
 */
#include "TwImportReport.h"

#include "TwDataFolder.h"
#include "TwSite.h"

#include <array>

namespace {

// Enough names to find the files; the rest are counted.
constexpr std::size_t kNamesPerLine = 5;

wxString reasonTitle(TwRefusalReason reason) {
    switch (reason) {
        case TwRefusalReason::NotPhotoType: return "Not a photo type";
        case TwRefusalReason::Damaged: return "Damaged";
        case TwRefusalReason::TooLarge: return "Too large";
        case TwRefusalReason::OverLimit:
            return wxString::Format("Over the limit of %u photos per site", unsigned(TwSite::kMaxImages));
        case TwRefusalReason::Other: break;
    }
    // Other has no title, because its refusals are listed one by one with their own detail instead
    // of under a heading.
    return {};
}

wxString nameOf(const TwRefusedPhoto& photo) {
    const wxString name = TwPathToString(photo.file.filename());
    // A path with no file-name part, such as a root, is shown whole so the entry is never an empty
    // pair of quotes.
    return L"\u201C" + (name.empty() ? TwPathToString(photo.file) : name) + L"\u201D";
}

}  // namespace

TwRefusalReason TwRefusalReasonOf(TwImportProblemKind kind) {
    switch (kind) {
        case TwImportProblemKind::NotPhotoType: return TwRefusalReason::NotPhotoType;
        case TwImportProblemKind::Damaged: return TwRefusalReason::Damaged;
        case TwImportProblemKind::TooLarge: return TwRefusalReason::TooLarge;
        case TwImportProblemKind::OverLimit: return TwRefusalReason::OverLimit;
        // The library's words say which kind of file has no decoder, or what
        // kept it from reading or storing the file.
        case TwImportProblemKind::CannotDecodeType:
        case TwImportProblemKind::Unreadable:
        case TwImportProblemKind::NotStored: break;
    }
    // CannotDecodeType, Unreadable and NotStored all land in Other, where each file keeps the
    // library's own detail text.
    return TwRefusalReason::Other;
}

std::size_t TwImportReport::countOf(TwRefusalReason reason) const {
    std::size_t n = 0;
    for (const TwRefusedPhoto& photo : refused) n += photo.reason == reason;
    return n;
}

wxString TwImportReport::headline() const {
    const wxString site = L"\u201C" + siteName + L"\u201D";
    if (added == 0) {
        return offered == 1 ? wxString::Format("The photo could not be added to %s.", site)
                            : wxString::Format("None of the %zu photos could be added to %s.", offered, site);
    }
    return wxString::Format("%zu of %zu photos were added to %s.", added, offered, site);
}

std::vector<wxString> TwImportReport::reasonLines() const {
    std::vector<wxString> lines;
    static constexpr std::array kOrder = {TwRefusalReason::Damaged, TwRefusalReason::TooLarge,
                                          TwRefusalReason::NotPhotoType, TwRefusalReason::OverLimit};
    for (const TwRefusalReason reason : kOrder) {
        wxString names;
        std::size_t listed = 0, count = 0;
        for (const TwRefusedPhoto& photo : refused) {
            if (photo.reason != reason) continue;
            ++count;
            // After five names the loop only counts. For example, eight damaged files give five
            // names followed by " and 3 more".
            if (listed == kNamesPerLine) continue;
            names += (listed++ ? ", " : "") + nameOf(photo);
        }
        if (count == 0) continue;
        if (count > listed) names += wxString::Format(" and %zu more", count - listed);
        lines.push_back(reasonTitle(reason) + ": " + names);
    }
    // The library's own words for the rest, one file each.
    const std::size_t others = countOf(TwRefusalReason::Other);
    // At most five Other refusals get their own line, and the rest are summed in one closing line.
    // For example, seven give five lines and then "2 more could not be added.".
    std::size_t listed = 0;
    for (const TwRefusedPhoto& photo : refused) {
        if (photo.reason != TwRefusalReason::Other || listed == kNamesPerLine) continue;
        lines.push_back(nameOf(photo) + ": " + photo.detail);
        ++listed;
    }
    if (others > listed) lines.push_back(wxString::Format("%zu more could not be added.", others - listed));
    // This line is independent of the refusals, so a report with every photo added can still carry
    // it; quiet() is false in that case too.
    if (!libraryNotSaved.empty())
        lines.push_back("The photo library's list could not be saved (" + libraryNotSaved +
                        "); the photos stay in its folder.");
    return lines;
}

wxString TwImportReport::text() const {
    wxString out = headline();
    for (const wxString& line : reasonLines()) out += "\n" + line;
    return out;
}
