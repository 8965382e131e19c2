// The rows of the site list: row 0 is the "SITES" header, the sites follow
// in name order without regard to case.
#pragma once

#include "TwSiteCollection.h"

#include <vector>

inline constexpr const char* kTwSitesHeader = "SITES";

std::vector<TwSiteCollection::Object> TwSortedSites(const TwSiteCollection& sites);
// False for a site that was taken out of the collection (or none).
bool TwIsListedSite(const TwSiteCollection& sites, const TwSite* site);
