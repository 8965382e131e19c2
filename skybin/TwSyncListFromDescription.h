// Lists filled from descriptions rather than from local folders: a JSON
// description of files, folders and buffers, the "files" of a folder-download
// reply, or one remote file. Names from outside that become local paths are
// checked to be single path components; other entries are skipped.
#pragma once

#include "TwSyncList.h"

class TwSyncListFromJson : public TwSyncList {
public:
    using TwSyncList::TwSyncList;
    // `source`: the JSON text; entries are the array "files" of its root or
    // of its "response". A "buffer" entry takes its text from "content".
    bool FillList(const wxString& source, const wxString& prefix) override;
};

class TwSyncListForDownload : public TwSyncList {
public:
    using TwSyncList::TwSyncList;
    // `source`: the reply text; `prefix`: the folder below the source root
    // that the reply lists.
    bool FillList(const wxString& source, const wxString& prefix) override;
};

class TwSyncListForFile : public TwSyncList {
public:
    using TwSyncList::TwSyncList;
    // `source`: the remote path of the file.
    bool FillList(const wxString& source, const wxString& prefix) override;
};

// A name that may become one local path component: not empty, not "." or
// "..", no "/", "\\", NUL or control characters.
bool TwIsSafeEntryName(const std::string& name);
