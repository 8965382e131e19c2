// The HTTP commands: GET into memory, upload of a local file or of a text
// (HTTP PUT), and the form POST with its three kinds of reply.
#pragma once

#include "TwHttpCommand.h"

#include <string>

class TwHttpGetCommand : public TwHttpCommand {
public:
    using TwHttpCommand::TwHttpCommand;
    bool Exec() override;
};

// Shared by both uploads: the request set-up and the speed figures.
class TwHttpUploadCommand : public TwHttpCommand {
public:
    using TwHttpCommand::TwHttpCommand;
    ~TwHttpUploadCommand() override;
    bool GetFeedback() override;

protected:
    void PrepareUpload(curl_off_t size);

private:
    curl_slist* m_requestHeaders = nullptr;
};

class TwHttpPutCommand : public TwHttpUploadCommand {
public:
    using TwHttpUploadCommand::TwHttpUploadCommand;
    bool Exec() override;
};

class TwHttpPutBufferCommand : public TwHttpUploadCommand {
public:
    using TwHttpUploadCommand::TwHttpUploadCommand;
    bool Exec() override;

private:
    TwUploadBuffer m_upload;
};

class TwPostFields;

class TwHttpPostCommand : public TwHttpCommand {
public:
    using TwHttpCommand::TwHttpCommand;
    bool Exec() override;
    // "name=value&..." in name order, values escaped by libcurl.
    static std::string MakeParameterList(const TwPostFields* parameters);
    // The report of the response headers written when an attachment was saved.
    static wxString HeaderReport(const std::map<std::string, std::string>& headers);

private:
    void TakeReply();
};
