// What one batch of added photos came to: how many of the offered photos
// joined the site, and each one that did not with its reason. The window
// shows it in one message over the photo grid, without stopping the user.
#pragma once

#include "TwImageLibrary.h"

#include <wx/string.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

enum class TwRefusalReason {
    NotPhotoType,  // a type the library does not take
    Damaged,       // cannot be decoded, or cut off
    TooLarge,      // over the size the program decodes
    OverLimit,     // the site had no free place left
    Other,         // missing, unreadable, no decoder for it, cannot be stored: the detail says
};

struct TwRefusedPhoto {
    std::filesystem::path file;
    TwRefusalReason reason = TwRefusalReason::Other;
    wxString detail;  // the library's own words, for Other
};

// The group a refusal of the image library's is shown under.
TwRefusalReason TwRefusalReasonOf(TwImportProblemKind kind);

struct TwImportReport {
    wxString siteName;
    std::size_t offered = 0;  // photos the user offered (not counting files that are no photos)
    std::size_t added = 0;    // of them, placed on the site
    std::vector<TwRefusedPhoto> refused;
    wxString libraryNotSaved;  // why library.xml could not be written at the end; empty when it was

    // Nothing to tell: every offered photo is on the site.
    bool quiet() const { return refused.empty() && libraryNotSaved.empty(); }
    void refuse(const std::filesystem::path& file, TwRefusalReason reason, const wxString& detail = {}) {
        refused.push_back({file, reason, detail});
    }
    std::size_t countOf(TwRefusalReason reason) const;

    // The first line: how many were added to which site.
    wxString headline() const;
    // One line per reason, in a fixed order, naming the files (a few, then
    // how many more).
    std::vector<wxString> reasonLines() const;
    wxString text() const;  // the headline and the lines
};
