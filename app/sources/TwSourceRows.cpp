/*
 * Finds rows in photo-source trees by their chain of names and builds greyed rows that explain a
 * problem. TwRowNames and TwRowAt work as a pair: the first records the names leading to a row in
 * one tree, the second follows them in another. Rows with problem text are never matched by name.
 */
#include "TwSourceRows.h"

namespace {

std::shared_ptr<TwPhotoLibraryTreeNode> problemRow(const wxString& reason, const std::string& detail) {
    auto row = TwPhotoLibraryTreeNode::nodeDataWithName(reason);
    row->problem = wxString::FromUTF8(detail);
    // With no detail, the row's problem text falls back to the reason, so it is never empty and
    // lookups always skip the row.
    if (row->problem.empty()) row->problem = reason;
    row->image = "warning.tiff";
    // Selectable, so the keyboard passes it: it shows no photos.
    row->expandable = row->container = row->editable = false;
    row->canShowSubMenu = row->acceptsDragDrop = false;
    return row;
}

}  // namespace

// Depth-first search: each name is pushed before descending and popped on a miss, so on success
// names holds just the path; callers pass an empty vector.
bool TwRowNames(const TwPhotoSourceTree& tree, const TwPhotoLibraryTreeNode* row, std::vector<wxString>& names) {
    if (!tree || !row) return false;
    if (tree.get() == row) return true;
    for (const TwPhotoSourceTree& child : tree->children) {
        names.push_back(child->name);
        if (TwRowNames(child, row, names)) return true;
        names.pop_back();
    }
    return false;
}

TwPhotoSourceTree TwRowAt(const TwPhotoSourceTree& tree, const std::vector<wxString>& names) {
    TwPhotoSourceTree row = tree;
    for (const wxString& name : names) {
        TwPhotoSourceTree next;
        // A null row walks an empty list, so the lookup ends with none.
        for (const TwPhotoSourceTree& child : row ? row->children : decltype(row->children){})
            if (child->name == name && child->problem.empty()) next = child;
        if (!next) return nullptr;
        row = next;
    }
    return row;
}

TwPhotoSourceTree TwRowAtPath(const TwPhotoSourceTree& tree, const wxString& path) {
    if (!tree) return nullptr;
    for (const TwPhotoSourceTree& child : tree->children) {
        if (!child->problem.empty()) continue;
        if (child->name == path) return child;
        // Names may hold "/", so a child whose name plus "/" prefixes the path is tried with the
        // rest: for "A/B/C" a child "A/B" is searched for "C".
        if (path.StartsWith(child->name + "/"))
            if (TwPhotoSourceTree found = TwRowAtPath(child, path.Mid(child->name.length() + 1))) return found;
    }
    return nullptr;
}

TwPhotoSourceTree TwUnreadableSourceRoot(TwPhotoSourceKind kind, const wxString& reason, const std::string& detail) {
    auto root = TwPhotoLibraryTreeNode::nodeDataWithName(wxString::FromUTF8(TwPhotoSourceInfoOf(kind).rootName));
    root->children.push_back(problemRow(reason, detail));
    // The root shares the problem text, which findAlbum uses to skip greyed roots.
    root->problem = root->children.front()->problem;
    root->editable = root->acceptsDragDrop = root->canShowSubMenu = false;
    return root;
}

TwPhotoSourceTree TwWithNoteRow(const TwPhotoSourceTree& root, const wxString& reason, const std::string& detail) {
    // The shown root is copied rather than changed, so holders of the old tree keep it as it was;
    // the copy's children share the old child rows.
    auto copy = std::make_shared<TwPhotoLibraryTreeNode>(*root);
    copy->children.push_back(problemRow(reason, detail));
    copy->container = copy->expandable = true;
    copy->dontShowArrow = false;
    return copy;
}

bool TwSamePhotos(const TwPhotoList& a, const TwPhotoList& b) {
    if (a.size() != b.size()) return false;
    // Only path and title are compared, position by position.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].fullSizePath != b[i].fullSizePath || a[i].title != b[i].title) return false;
    return true;
}
