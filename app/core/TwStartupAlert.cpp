/*
 * Turns a start-up report into alert text: a lead sentence, one bullet per problem, one for a
 * failed save of the new site, and a closing note. There is no alert when there is nothing to
 * tell.
 */
#include "TwStartupAlert.h"

#include "TwDataFolder.h"

namespace {

// The problems are phrases ("library.xml cannot be read (...)"): each
// becomes a sentence of its own.
wxString sentence(const std::string& phrase) {
    // "sites.xml cannot be read (x)" becomes "• sites.xml cannot be read (x)."; an empty phrase
    // stays a bare bullet.
    wxString text = wxString::FromUTF8(phrase);
    if (!text.empty() && !text.EndsWith(".")) text += ".";
    return L"\u2022 " + text;
}

}  // namespace

std::optional<TwStartupAlert> TwStartupAlertFor(const TwStartupReport& report) {
    if (report.problems.empty() && report.sitesSaveError.empty()) return std::nullopt;
    wxString message =
        wxString::Format("%s had to work around problems with its data at start-up.", TwDataFolder::kApplicationName);
    for (const std::string& problem : report.problems) message += "\n\n" + sentence(problem);
    if (!report.sitesSaveError.empty())
        message += "\n\n" + sentence("the new site \u201C" + std::string(TwAppDelegate::kFirstSiteName) +
                                     "\u201D could not be saved (" + report.sitesSaveError + ")");
    message += "\n\nFiles that could not be read are kept as they were; nothing was deleted.";
    return TwStartupAlert{"Problems at Start-Up", message};
}
