/*
 * Orders a collection's sites for the site list and checks whether a site pointer is still in the
 * collection.
 */
#include "TwSiteList.h"

#include <algorithm>

std::vector<TwSiteCollection::Object> TwSortedSites(const TwSiteCollection& sites) {
    std::vector<TwSiteCollection::Object> rows = sites.objects();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        const int order = a->name().CmpNoCase(b->name());
        // Names equal without case, such as "Abc" and "abc", fall back to a case-sensitive
        // compare, so they keep one fixed order.
        return order != 0 ? order < 0 : a->name() < b->name();
    });
    return rows;
}

bool TwIsListedSite(const TwSiteCollection& sites, const TwSite* site) {
    return site && std::any_of(sites.objects().begin(), sites.objects().end(),
                               [site](const auto& s) { return s.get() == site; });
}
