// A reader of one photo source. Readers run on the operation queue and
// touch only their own data; their trees reach the main thread through the
// source's loaded notification.
#pragma once

#include "TwPhotoLibraryTreeNode.h"
#include "TwPhotoSource.h"

#include <functional>
#include <string>

// Asked between steps; true stops the reader without a tree.
using TwCancelCheck = std::function<bool()>;

class TwPhotoSourceReader {
public:
    virtual ~TwPhotoSourceReader() = default;
    virtual TwPhotoSourceKind kind() const = 0;
    // The source's tree; none when the source is not there, when it cannot
    // be read (why in problem) or when cancelled() turned true.
    virtual TwPhotoSourceTree read(const TwCancelCheck& cancelled, std::string& problem) const = 0;
};
