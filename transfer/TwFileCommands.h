// File transfer commands for FTP, FTPS and SFTP: download to a local file,
// download into memory, upload of a local file and upload of a text.
#pragma once

#include "TwRemoteCommand.h"

// Downloads to localPath. resumePos -1 appends to the local file from its
// length, above 0 continues at that position; a killed download removes
// only a file it created itself.
class TwGetCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    bool Exec() override;
    bool GetFeedback() override;

private:
    void SetModTime();
};

// TASK_GETBUF (into resultText, or raw in responseBuffer), TASK_GETBUF_2
// and TASK_GETBUF_3 (to the job's bufferSink).
class TwGetBufferCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    bool Exec() override;
    bool GetFeedback() override;
};

// Uploads localPath as remoteName; STOR and rename replace an existing
// target, so nothing is deleted first. With OPT_TEMP_NAME the file travels
// as ".#tw#" + name and then takes the old file's place in one rename; where
// a rename does not replace, the old file is renamed aside just before and
// removed after. A job to resume continues from the size the server has of
// the (temporary) target.
class TwPutCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    ~TwPutCommand() override;
    bool Exec() override;
    bool GetFeedback() override;

    static constexpr const char* kTempPrefix = ".#tw#";

private:
    bool UploadDirect(const wxString& temporaryName);
    bool ReplaceThroughSetAside(const wxString& temporaryName);
    // The MFMT commands among the commands after the upload.
    std::vector<wxString> ModTimeQuotes() const;
    void DeletePartial(const wxString& name);
    void SetPostQuotes(const std::vector<wxString>& commands);
    curl_slist* m_postList = nullptr;
};

// Uploads the job's text in ASCII mode.
class TwPutBufferCommand : public TwRemoteCommand {
public:
    using TwRemoteCommand::TwRemoteCommand;
    bool Exec() override;
    bool GetFeedback() override;

private:
    TwUploadBuffer m_upload;
};
