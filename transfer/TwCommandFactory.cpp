#include "TwCommandFactory.h"

#include "TwFileCommands.h"
#include "TwFolderCommands.h"
#include "TwRemoteCommands.h"

std::unique_ptr<TwTransferCommand> MakeRemoteFileCommand(int taskType, TwCurlHandle& curlInfo, TwTransferEngine& engine) {
    switch (taskType) {
        case TASK_GET: return std::make_unique<TwGetCommand>(curlInfo);
        case TASK_GETBUF:
        case TASK_GETBUF_2:
        case TASK_GETBUF_3: return std::make_unique<TwGetBufferCommand>(curlInfo);
        case TASK_GETFOLDER: return std::make_unique<TwGetFolderCommand>(curlInfo, engine);
        case TASK_GETFOLDERZIP: return std::make_unique<TwGetFolderArchiveCommand>(curlInfo, engine);
        case TASK_INFO: return std::make_unique<TwFileInfoCommand>(curlInfo);
        case TASK_PUT: return std::make_unique<TwPutCommand>(curlInfo);
        case TASK_PUTFOLDER: return std::make_unique<TwPutFolderCommand>(curlInfo, engine);
        case TASK_PUTBUF: return std::make_unique<TwPutBufferCommand>(curlInfo);
        case TASK_MKD: return std::make_unique<TwMakeFolderCommand>(curlInfo);
        case TASK_RN: return std::make_unique<TwRenameCommand>(curlInfo);
        case TASK_DELE: return std::make_unique<TwDeleteCommand>(curlInfo);
        case TASK_RMD: return std::make_unique<TwRemoveFolderCommand>(curlInfo, false);
        case TASK_RMD_RECURSIVE: return std::make_unique<TwRemoveFolderCommand>(curlInfo, true);
        case TASK_CHMOD: return std::make_unique<TwChmodCommand>(curlInfo);
        case TASK_RDIR: return std::make_unique<TwListFolderCommand>(curlInfo);
        default: return nullptr;
    }
}

int CheckRemoteTarget(TwTransferJob& job, TwCurlHandle& curlInfo, const TwTransferSettings& settings) {
    TwTransferJob copy(&job);
    copy.silence();
    copy.credentials = job.credentials;
    copy.taskType = TASK_INFO;
    copy.confirm = CONFIRM_NONE;
    if (job.taskType == TASK_RN) {
        // The new name is a path from the server's root.
        const size_t schemeEnd = job.remoteUrl.find("://");
        const size_t rootSlash = job.remoteUrl.find('/', schemeEnd == wxString::npos ? 0 : schemeEnd + 3);
        const wxString root = rootSlash == wxString::npos ? job.remoteUrl + "/" : job.remoteUrl.substr(0, rootSlash + 1);
        wxString folder = job.remoteName.Contains("/") ? job.remoteName.BeforeLast('/') : wxString();
        while (folder.StartsWith("/")) folder = folder.substr(1);
        copy.setRemoteUrl(root + folder);
        copy.remoteName = job.remoteName.AfterLast('/');
    }
    TwFileInfoCommand command(curlInfo);
    command.AutoExec(&copy, nullptr, nullptr, settings);
    if (command.Status() == 4) {
        job.fileSize = command.Size();
        job.localModTime = command.TimeMs();
    }
    return command.Status();
}
