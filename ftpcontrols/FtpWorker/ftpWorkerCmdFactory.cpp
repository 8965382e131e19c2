/*
 * Builds the command object for a job's task type and runs a silent info query on a job's remote
 * target. MakeRemoteFileCommand returns null for task types it does not know, so callers must
 * check the result; the folder commands also get the engine. CheckRemoteTarget writes the size and
 * time it learns back into the job.
 */
#include "ftpWorkerCmdFactory.h"

#include "ftpWorkerCmdFolder.h"
#include "ftpWorkerCmdRemote.h"
#include "ftpWorkerCmdTransfer.h"

std::unique_ptr<ftpWorkerCmdBase> MakeRemoteFileCommand(int taskType, FtpCurlInfo& curlInfo, FtpWorkerEngine& engine) {
    switch (taskType) {
        case TASK_GET: return std::make_unique<ftpWorkerCmdGet>(curlInfo);
        case TASK_GETBUF:
        case TASK_GETBUF_2:
        case TASK_GETBUF_3: return std::make_unique<ftpWorkerCmdGetBuf>(curlInfo);
        case TASK_GETFOLDER: return std::make_unique<ftpWorkerCmdGetFolder>(curlInfo, engine);
        case TASK_GETFOLDERZIP: return std::make_unique<ftpWorkerCmdGetFolderZip>(curlInfo, engine);
        case TASK_INFO: return std::make_unique<ftpWorkerCmdInfo>(curlInfo);
        case TASK_PUT: return std::make_unique<ftpWorkerCmdPut>(curlInfo);
        case TASK_PUTFOLDER: return std::make_unique<ftpWorkerCmdPutFolder>(curlInfo, engine);
        case TASK_PUTBUF: return std::make_unique<ftpWorkerCmdPutBuf>(curlInfo);
        case TASK_MKD: return std::make_unique<ftpWorkerCmdMkd>(curlInfo);
        case TASK_RN: return std::make_unique<ftpWorkerCmdRename>(curlInfo);
        case TASK_DELE: return std::make_unique<ftpWorkerCmdDele>(curlInfo);
        case TASK_RMD: return std::make_unique<ftpWorkerCmdRmd>(curlInfo, false);
        case TASK_RMD_RECURSIVE: return std::make_unique<ftpWorkerCmdRmd>(curlInfo, true);
        case TASK_CHMOD: return std::make_unique<ftpWorkerCmdChmod>(curlInfo);
        case TASK_RDIR: return std::make_unique<ftpWorkerCmdRdir>(curlInfo);
        default: return nullptr;
    }
}

// Runs the info command on a silenced copy of the job with no confirmation, so the owner gets no
// reports from it; the credentials are copied across explicitly. Only status 4 writes the size and
// modification time into the real job, and the status is returned in every case.
int CheckRemoteTarget(ftpWorkerMsg& job, FtpCurlInfo& curlInfo, const FtpTransferSettings& settings) {
    ftpWorkerMsg copy(&job);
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
    ftpWorkerCmdInfo command(curlInfo);
    command.AutoExec(&copy, nullptr, nullptr, settings);
    if (command.Status() == 4) {
        job.fileSize = command.Size();
        job.localModTime = command.TimeMs();
    }
    return command.Status();
}
