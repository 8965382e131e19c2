// The command that runs a job of the FTP family or SFTP, by task type.
#pragma once

#include "ftpWorkerCmdBase.h"

#include <memory>

class FtpWorkerEngine;

// Null for task types that these protocols do not run here.
std::unique_ptr<ftpWorkerCmdBase> MakeRemoteFileCommand(int taskType, FtpCurlInfo& curlInfo, FtpWorkerEngine& engine);
