// The command that runs a job of the FTP family or SFTP, by task type.
#pragma once

#include "TwTransferCommand.h"

#include <memory>

class TwTransferEngine;

// Null for task types that these protocols do not run here.
std::unique_ptr<TwTransferCommand> MakeRemoteFileCommand(int taskType, TwCurlHandle& curlInfo, TwTransferEngine& engine);

// The worker's conflict check of a remote target, run on a silent copy of
// `job` on the worker's handle: 1 the check failed, 2 missing, 3 exists, 4
// exists (size and time into the job). A rename checks its new name.
int CheckRemoteTarget(TwTransferJob& job, TwCurlHandle& curlInfo, const TwTransferSettings& settings);
