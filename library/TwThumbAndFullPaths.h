// One import request: the photo to import, an optional ready-made thumbnail
// of it, the site it is meant for, and (after the import) the name the
// library stored it under.
#pragma once

#include <wx/string.h>

#include <filesystem>
#include <memory>

class TwSite;

class TwThumbAndFullPaths {
public:
    TwThumbAndFullPaths() = default;
    TwThumbAndFullPaths(std::filesystem::path full, std::filesystem::path thumb)
        : fullPath(std::move(full)), thumbPath(std::move(thumb)) {}
    static TwThumbAndFullPaths initWithPaths(std::filesystem::path full, std::filesystem::path thumb) {
        return TwThumbAndFullPaths(std::move(full), std::move(thumb));
    }

    // The site the photo is meant for, kept alive with the request; the
    // library only carries it back to the main thread.
    std::shared_ptr<TwSite> targetObject;
    wxString savedImageName;           // set by the import when the photo was stored
    std::filesystem::path fullPath;
    std::filesystem::path thumbPath;   // empty: none
    wxString caption;                  // the photo's title in its source, for the site; empty: none
    // The title (else the description) the file itself holds, set by the
    // import; the site's caption when the source gave none.
    wxString fileCaption;
    bool captionFromFile = true;       // false: the file's title is not made a caption
    // A file whose content the library already holds gets that photo's name
    // instead of a second copy (photos added from an album).
    bool reuseStoredCopy = false;
};
