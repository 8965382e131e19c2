// One row of the photo-source list: a source's root, one of its albums or
// folders, or a row that says why a source cannot be read; with the photos
// it shows and how the list treats it.
#pragma once

#include "TwPhotoList.h"

#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

struct TwPhotoLibraryTreeNode {
    wxString name = "Untitled";
    std::string image;             // icon resource name ("photo.tiff"); empty: none
    bool expandable = true;
    bool selectable = true;
    bool container = true;
    bool editable = true;
    bool canShowSubMenu = true;    // the context menu (make a site from the album)
    bool acceptsDragDrop = true;
    TwPhotoList dataPointer;       // the photos shown when the row is selected
    bool dontShowArrow = false;    // drawn in the header style
    // Not empty on the rows that say why a source (or part of it) is not
    // shown: the full story for the tooltip; the name says it in a few words.
    wxString problem;
    std::vector<std::shared_ptr<const TwPhotoLibraryTreeNode>> children;

    static std::shared_ptr<TwPhotoLibraryTreeNode> nodeDataWithName(const wxString& name) {
        auto node = std::make_shared<TwPhotoLibraryTreeNode>();
        node->name = name;
        return node;
    }
};

using TwPhotoSourceTree = std::shared_ptr<const TwPhotoLibraryTreeNode>;
