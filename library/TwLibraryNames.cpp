/*
 * Finds a free stored name by putting a number before the last dot of the name, asking taken()
 * about each candidate in turn from 2 upward.
 */
#include "TwLibraryNames.h"

wxString TwUniqueLibraryName(const wxString& name, const std::function<bool(const wxString&)>& taken) {
    if (!taken(name)) return name;
    const int dot = name.Find('.', true);
    // A dot at position 0, as in ".hidden", counts as no extension, giving ".hidden-2"; "a.b.jpg"
    // splits at its last dot, giving "a.b-2.jpg".
    const bool hasExtension = dot > 0;
    const wxString base = hasExtension ? name.Left(static_cast<size_t>(dot)) : name;
    const wxString extension = hasExtension ? name.Mid(static_cast<size_t>(dot) + 1) : wxString();
    for (unsigned long number = 2;; ++number) {
        const wxString candidate = hasExtension ? wxString::Format("%s-%lu.%s", base, number, extension)
                                                : wxString::Format("%s-%lu", base, number);
        if (!taken(candidate)) return candidate;
    }
}
