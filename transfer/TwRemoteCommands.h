// Remote file-system commands for FTP, FTPS and SFTP: delete a file, create
// a folder, remove a folder (with its content), rename, change permissions,
// read a file's size and time, and list a folder.
#pragma once

#include "TwRemoteCommand.h"

class TwDeleteCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    bool Exec() override;
};

// The folder counts as made only once it is seen to exist.
class TwMakeFolderCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    bool Exec() override;
};

// Removes an empty folder, or with `recursive` the folder and its content,
// depth first. Symbolic links are removed as links, never followed.
class TwRemoveFolderCommand : public TwRemoteCommand {
public:
    TwRemoveFolderCommand(TwCurlHandle& curlInfo, bool recursive) : TwRemoteCommand(curlInfo), m_recursive(recursive) {}
    bool Exec() override;

private:
    bool DeleteContent(const wxString& folderUrl);
    bool RemoveEntry(const wxString& folderUrl, const wxString& name, bool folder);
    bool m_recursive;
};

// localPath holds the old name (FTP: its last segment; SFTP: the path),
// remoteName the new name or path.
class TwRenameCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    bool Exec() override;
};

// localPath holds the permissions in octal ("755").
class TwChmodCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    bool Exec() override;
};

// Size and time of remoteName in the job's folder. Status: 1 the check
// failed, 2 missing, 3 exists, 4 exists with size and time read.
class TwFileInfoCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    bool Exec() override;
    int Status() const { return m_status; }
    int64_t Size() const { return m_size; }
    int64_t TimeMs() const { return m_timeMs; }

private:
    int FromListing();
    int m_status = 1;
    int64_t m_size = -1;
    int64_t m_timeMs = -1;
};

// The listing of the job's folder, into `output` or the job's resultText.
class TwListFolderCommand : public TwRemoteCommand {
public:
    explicit TwListFolderCommand(TwCurlHandle& curlInfo, wxString* output = nullptr)
        : TwRemoteCommand(curlInfo), m_output(output) {}
    bool Exec() override;

private:
    wxString* m_output;
};
