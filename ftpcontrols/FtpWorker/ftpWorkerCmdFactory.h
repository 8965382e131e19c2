// The command that runs a job of the FTP family or SFTP, by task type.
#pragma once

#include "ftpWorkerCmdBase.h"

#include <memory>

class FtpWorkerEngine;

// Null for task types that these protocols do not run here.
std::unique_ptr<ftpWorkerCmdBase> MakeRemoteFileCommand(int taskType, FtpCurlInfo& curlInfo, FtpWorkerEngine& engine);

// The worker's conflict check of a remote target, run on a silent copy of
// `job` on the worker's handle: 1 the check failed, 2 missing, 3 exists, 4
// exists (size and time into the job). A rename checks its new name.
int CheckRemoteTarget(ftpWorkerMsg& job, FtpCurlInfo& curlInfo, const FtpTransferSettings& settings);
