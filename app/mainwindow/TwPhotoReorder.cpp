/*
 * Two pure operations on photo names. TwMoveBlock moves a set of entries as one block, and
 * TwWriteBackShownOrder lays a reordered shown list back over the site's full list.
 */
#include "TwPhotoReorder.h"

#include <algorithm>
#include <unordered_set>

std::vector<wxString> TwMoveBlock(const std::vector<wxString>& items, const std::set<std::size_t>& indexes,
                                  std::size_t destination) {
    std::vector<wxString> moved;
    std::vector<wxString> rest;
    std::size_t below = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (indexes.count(i)) {
            moved.push_back(items[i]);
            if (i < destination) ++below;
        } else {
            rest.push_back(items[i]);
        }
    }
    // Example: items A B C D E, indexes {0,1}, destination 3. Then rest is C D E, below is 2 and
    // at is 1, giving C A B D E. The clamp to rest.size() sends a destination past the end to the
    // end.
    const std::size_t at = std::min(destination - std::min(below, destination), rest.size());
    rest.insert(rest.begin() + static_cast<long>(at), moved.begin(), moved.end());
    return rest;
}

std::vector<wxString> TwWriteBackShownOrder(const std::vector<wxString>& siteNames,
                                            const std::vector<wxString>& newShown) {
    const std::unordered_set<std::wstring> shown = [&newShown] {
        std::unordered_set<std::wstring> set;
        for (const wxString& name : newShown) set.insert(name.ToStdWstring());
        return set;
    }();
    std::vector<wxString> out;
    auto next = newShown.begin();
    for (const wxString& name : siteNames) {
        // Each slot holding a shown name takes the next name of newShown in turn; names that are
        // not shown keep their slots, and the end check stops when newShown has fewer names.
        if (shown.count(name.ToStdWstring()) && next != newShown.end()) {
            out.push_back(*next++);
        } else {
            out.push_back(name);
        }
    }
    return out;
}
