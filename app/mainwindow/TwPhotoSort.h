// Site > Sort Photos and `site sort`: a site's photos by the date they were
// taken, by file name or by title. Photos without what the sort uses (no
// recorded date, no title) keep their order after the others.
#pragma once

#include "TwImageLibraryRef.h"

#include <wx/string.h>

#include <optional>
#include <string>
#include <vector>

class TwSite;

enum class TwPhotoSortKey { DateTaken, Name, Title };

// "date", "name" or "title", as the command line takes them.
std::optional<TwPhotoSortKey> TwPhotoSortKeyFromWord(const std::string& word);
// "Sort by Date Taken": the action's name for Edit > Undo.
wxString TwPhotoSortActionName(TwPhotoSortKey key);

// The site's photo names in the new order. records: the library's records
// of the site's photos (their dates and the files' titles); a photo's title
// is its caption on the site, else the file's. Names compare as people
// read them ("IMG_2" before "IMG_10"), titles without regard to case.
std::vector<wxString> TwSortedSitePhotos(const TwSite& site, const std::vector<TwImageLibraryRef>& records,
                                         TwPhotoSortKey key);
