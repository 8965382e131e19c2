// Upload lists filled from local sources: a folder tree, a tab-separated
// list of files and folders, or one text buffer. Folder walks skip hidden
// entries and never follow symbolic links.
#pragma once

#include "TwSyncList.h"

#include <filesystem>

class TwSyncListFromFolder : public TwSyncList {
public:
    using TwSyncList::TwSyncList;
    // `source`: the folder below the local root to send; `prefix`: put in
    // front of every relative folder.
    bool FillList(const wxString& source, const wxString& prefix) override;

protected:
    // Adds the entries of `folder` (and below) with relative folders made of
    // `prefix` and the folder's path below the local root.
    void HandleFolder(const std::filesystem::path& folder, const wxString& prefix);
    void AddFile(const std::filesystem::path& file, const wxString& relFolder, const wxString& prefix);
    std::filesystem::path LocalRoot() const;
};

class TwSyncListFromMixedSource : public TwSyncListFromFolder {
public:
    using TwSyncListFromFolder::TwSyncListFromFolder;
    // `source`: tab-separated names below the local root (or full paths).
    bool FillList(const wxString& source, const wxString& prefix) override;
};

class TwSyncListForBuffer : public TwSyncListFromFolder {
public:
    using TwSyncListFromFolder::TwSyncListFromFolder;
    // The remote root names the remote file: its folder becomes the remote
    // root (see Settings()) and its name the entry's; `source` is the text.
    bool FillList(const wxString& source, const wxString& prefix) override;
};
