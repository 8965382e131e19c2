/*
 * Builds one sort value per site photo from the library records or the site's captions, then
 * stable-sorts the site's names by that value. Photos with an empty value go last. The stable sort
 * keeps their order, and the order of equal values, as it was on the site.
 */
#include "TwPhotoSort.h"

#include "TwSite.h"

#include <wx/arrstr.h>

#include <algorithm>
#include <map>

std::optional<TwPhotoSortKey> TwPhotoSortKeyFromWord(const std::string& word) {
    if (word == "date") return TwPhotoSortKey::DateTaken;
    if (word == "name") return TwPhotoSortKey::Name;
    if (word == "title") return TwPhotoSortKey::Title;
    return std::nullopt;
}

wxString TwPhotoSortActionName(TwPhotoSortKey key) {
    switch (key) {
    case TwPhotoSortKey::DateTaken: return "Sort by Date Taken";
    case TwPhotoSortKey::Name: return "Sort by Name";
    case TwPhotoSortKey::Title: return "Sort by Title";
    }
    return "Sort Photos";
}

std::vector<wxString> TwSortedSitePhotos(const TwSite& site, const std::vector<TwImageLibraryRef>& records,
                                         TwPhotoSortKey key) {
    std::map<wxString, const TwPhotoMetadata*> metadata;
    // emplace keeps the first record when a file name repeats.
    for (const TwImageLibraryRef& record : records) metadata.emplace(record.fileName, &record.metadata);
    const auto sortValue = [&](const wxString& name) -> wxString {
        const auto found = metadata.find(name);
        switch (key) {
        case TwPhotoSortKey::DateTaken:
            // A photo with no library record, or a record with no date, gets an empty value and
            // sorts last.
            return found == metadata.end() ? wxString() : wxString::FromUTF8(found->second->localDateTaken());
        case TwPhotoSortKey::Title: {
            // The site's caption wins; the file's title is used only when the caption is empty and
            // a record exists.
            const wxString caption = site.getCaptionForImageName(name).value_or(wxString());
            if (!caption.empty() || found == metadata.end()) return caption;
            return wxString::FromUTF8(found->second->title);
        }
        case TwPhotoSortKey::Name: return name;
        }
        return {};
    };

    struct Entry {
        wxString name;
        wxString value;
    };
    std::vector<Entry> entries;
    for (const wxString& name : site.images()) entries.push_back({name, sortValue(name)});
    std::stable_sort(entries.begin(), entries.end(), [key](const Entry& a, const Entry& b) {
        // When exactly one value is empty, the empty one goes after the other; two empty values
        // compare equal below, so they keep their order.
        if (a.value.empty() != b.value.empty()) return b.value.empty();  // the ones without come last
        switch (key) {
        // Every field has a fixed width and the largest unit comes first, so plain string order is
        // time order.
        case TwPhotoSortKey::DateTaken: return a.value < b.value;  // "YYYY-MM-DDTHH:MM:SS"
        case TwPhotoSortKey::Name: return wxCmpNaturalGeneric(a.value, b.value) < 0;
        case TwPhotoSortKey::Title: return a.value.CmpNoCase(b.value) < 0;
        }
        return false;
    });
    std::vector<wxString> sorted;
    for (Entry& entry : entries) sorted.push_back(std::move(entry.name));
    return sorted;
}
