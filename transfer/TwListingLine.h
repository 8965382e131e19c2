// Reads one line of a folder listing into an entry. Three forms are known:
// the Unix long listing ("drwxr-xr-x 2 user group 4096 Mar 3 10:15 name"),
// the same without the group column, and the Windows/IIS form
// ("01-15-12  10:32PM  <DIR>  name"). Each reader walks the line once.
#pragma once

#include "TwListingEntry.h"

#include <string_view>

enum class TwListingForm { None, Unix, UnixNoGroup, Windows };

// `now` decides the year of Unix entries that show a time of day instead
// of a year: this year, or the year before for a later month.
TwListingForm ReadListingLine(std::wstring_view line, const wxDateTime& now, TwListingEntry& entry);

const char* ListingFormLabel(TwListingForm form);
