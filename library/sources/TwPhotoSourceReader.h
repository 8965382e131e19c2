// A reader of one photo source. Readers run on the operation queue and
// touch only their own data; their trees reach the main thread through the
// source's loaded notification.
#pragma once

#include "TwPhotoLibraryTreeNode.h"
#include "TwPhotoSource.h"

#include <wx/string.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Asked between steps; true stops the reader without a tree.
using TwCancelCheck = std::function<bool()>;

// What a read learnt besides the tree.
struct TwSourceReadReport {
    // Why the source could not be read, or what of it is left out, in a few
    // words for its row ("No permission to read"); empty when all is well
    // or the source is simply not there.
    wxString reason;
    // The same with the path and the system's words, for the row's tooltip
    // and the command line.
    std::string detail;
    // Where a change may change the tree: folders whose entries count and
    // files (catalogues) whose content counts. Kept even when the read failed,
    // so the source comes back by itself once it can be read.
    std::vector<std::filesystem::path> watchedFolders;
    std::vector<std::filesystem::path> watchedFiles;
};

class TwPhotoSourceReader {
public:
    virtual ~TwPhotoSourceReader() = default;
    virtual TwPhotoSourceKind kind() const = 0;
    // The source's tree; none when the source is not there, when it cannot
    // be read (why in the report) or when cancelled() turned true.
    virtual TwPhotoSourceTree read(const TwCancelCheck& cancelled, TwSourceReadReport& report) const = 0;
};
