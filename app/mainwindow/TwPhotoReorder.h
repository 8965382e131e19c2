// Reordering the photos a site shows. The grid shows the site's photos that
// are in the library; a site may also name photos the library lacks. The
// move applies to the shown photos, and those keep their slots in the
// site's full list, so the missing ones stay where they were.
#pragma once

#include <wx/string.h>

#include <set>
#include <vector>

// Where the keyboard moves the selected photos: one place towards the
// start or the end, or all the way.
enum class TwPhotoStep { Earlier, Later, ToStart, ToEnd };

// The block rule: take the items at indexes out and insert them, in their
// order, as one block where destination was among the others (destination
// counts positions before the move; k moved positions below it shift it
// down by k). Indexes out of range are ignored.
std::vector<wxString> TwMoveBlock(const std::vector<wxString>& items, const std::set<std::size_t>& indexes,
                                  std::size_t destination);

// The site's full list after the shown photos were reordered to newShown.
std::vector<wxString> TwWriteBackShownOrder(const std::vector<wxString>& siteNames,
                                            const std::vector<wxString>& newShown);
