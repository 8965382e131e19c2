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
