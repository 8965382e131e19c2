// TwHttpCommand: the command base of the HTTP commands; adds the
// response headers of the last response and the HTTP status checks.
#pragma once

#include "TwTransferCommand.h"

#include <map>
#include <string>

class TwHttpCommand : public TwTransferCommand {
public:
    using TwTransferCommand::TwTransferCommand;
    ~TwHttpCommand() override = default;

    static size_t WriteHttpHeaderCallback(char* data, size_t size, size_t count, void* headers);
    static size_t AttachmentWrite(char* data, size_t size, size_t count, void* command);
    void HttpHeaderLogDump() const;
    // The value of a response header (name compared without case), or null.
    const std::string* FindHeader(const std::string& name) const;
    const std::map<std::string, std::string>& Headers() const { return m_headers; }

protected:
    // Stores the reply's status in the job; a status of 400 or above turns
    // a successful transfer into CURLE_HTTP_RETURNED_ERROR naming the status.
    void CheckHttpStatus();
    bool IsAttachment() const;
    // A new response body buffer for the job.
    TwReplyBuffer* NewResponseBuffer();

    std::map<std::string, std::string> m_headers;
};
