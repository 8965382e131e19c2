// Folder commands: download a remote folder tree, download it into the
// job's buffer sink (for an archive), and upload a local folder tree. They
// walk the tree, make the folders on the receiving side and queue one file
// job per file with the engine; the file jobs run afterwards like any other.
// Symbolic links are never followed; a failed listing or sub-folder fails
// the walk (jobs queued before stay queued).
#pragma once

#include "TwRemoteCommand.h"

class TwTransferEngine;

class TwFolderCommand : public TwRemoteCommand {
public:
    TwFolderCommand(TwCurlHandle& curlInfo, TwTransferEngine& engine)
        : TwRemoteCommand(curlInfo), m_engine(engine) {}

protected:
    // Stops the walk between entries when the job was killed.
    bool Killed();
    // The walk failed: the job ends failed with `text` (unless it has one).
    bool Fail(const wxString& text);
    // A copy of the folder job as a new file job, ready for the engine.
    TwTransferJob* NewFileJob(int taskType, const wxString& folderUrl, const wxString& name);
    void Queue(TwTransferJob* job);

    TwTransferEngine& m_engine;
};

class TwGetFolderCommand : public TwFolderCommand {
public:
    using TwFolderCommand::TwFolderCommand;
    bool Exec() override;

private:
    bool GetContent(const wxString& folderUrl, const wxString& localFolder);
};

class TwGetFolderArchiveCommand : public TwFolderCommand {
public:
    using TwFolderCommand::TwFolderCommand;
    bool Exec() override;

private:
    bool GetContent(const wxString& folderUrl);
};

class TwPutFolderCommand : public TwFolderCommand {
public:
    using TwFolderCommand::TwFolderCommand;
    bool Exec() override;

private:
    bool UploadContent(const wxString& subPath);
    bool MakeRemoteFolder(const wxString& parentUrl, const wxString& name);
};
