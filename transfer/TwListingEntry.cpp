/*
 * Sets an entry's folder and link flags from its permission text, and strips a link's target from
 * its name column.
 */
#include "TwListingEntry.h"

void TwListingEntry::SetPerms(const wxString& text) {
    perms = text;
    if (text.StartsWith("d") || text.StartsWith("D")) {
        isDir = true;
    } else if (text.StartsWith("l") || text.StartsWith("L")) {
        isDir = true;
        isLink = true;
    }
}

wxString TwListingEntry::EntryName() const {
    if (!isLink) return name;
    // Only the first " -> " splits, so "a -> b -> c" yields "a"; a link name without an arrow is
    // returned whole.
    const size_t arrow = name.find(" -> ");
    return arrow == wxString::npos ? name : name.substr(0, arrow);
}
