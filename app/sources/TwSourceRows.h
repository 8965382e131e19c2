// Rows of the photo-source tree found by their names, and the rows that
// say why a source is not shown (or shown in part).
#pragma once

#include "TwPhotoLibraryTreeNode.h"
#include "TwPhotoSource.h"

#include <wx/string.h>

#include <string>
#include <vector>

// The names from below the root down to row; false when row is not in tree.
bool TwRowNames(const TwPhotoSourceTree& tree, const TwPhotoLibraryTreeNode* row, std::vector<wxString>& names);
// The row of those names in tree (tree itself for none); none when gone.
TwPhotoSourceTree TwRowAt(const TwPhotoSourceTree& tree, const std::vector<wxString>& names);
// The row of "NAME/NAME..." below tree; a name may itself hold "/".
TwPhotoSourceTree TwRowAtPath(const TwPhotoSourceTree& tree, const wxString& path);

// The greyed root of a source that cannot be read, with one row saying why.
TwPhotoSourceTree TwUnreadableSourceRoot(TwPhotoSourceKind kind, const wxString& reason, const std::string& detail);
// The root with a greyed row at its end saying what is left out.
TwPhotoSourceTree TwWithNoteRow(const TwPhotoSourceTree& root, const wxString& reason, const std::string& detail);

// Whether two lists hold the same photos in the same order.
bool TwSamePhotos(const TwPhotoList& a, const TwPhotoList& b);
