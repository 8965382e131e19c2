/*
 * Checks a typed site name: it cleans the name, then refuses it as empty, as unusable for a
 * folder, or as taken in the collection. The first problem found sets the alert text.
 */
#include "TwSiteNames.h"

#include "TwSiteFolder.h"
#include "TwUtilities.h"

TwSiteNameCheck TwCheckSiteName(const wxString& typed, const TwSiteCollection& sites) {
    TwSiteNameCheck check;
    const auto cleaned = TwUtilities::sanitizeFileNameString(typed);
    check.name = cleaned.value_or(wxString());
    // Set up front and cleared only when the name passes, so every refusal shares this title.
    check.title = "Oh no!";
    // An empty cleaned name is told apart from a name that sanitizing rejected outright (no
    // value), which counts as unusable.
    if (cleaned && cleaned->empty()) {
        check.problem = TwSiteNameCheck::Problem::Empty;
        check.message = "You must enter a site name!";
    } else if (!cleaned || TwSiteFolderForName(*cleaned).empty()) {
        check.problem = TwSiteNameCheck::Problem::Unusable;
        check.message = "This name cannot be used for a site, please choose a different name.";
    } else if (sites.siteNameExists(*cleaned)) {
        check.problem = TwSiteNameCheck::Problem::Exists;
        check.message = "A site with this name already exists, please choose a different name.";
    } else {
        check.title.clear();
    }
    return check;
}
