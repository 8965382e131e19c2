// TwHttpRequestCommand: one HTTP request as the job describes it (method,
// header lines, a body from memory or a byte range of a local file), for
// protocols built over HTTP such as object storage. The reply's body and
// headers go back into the job, an error reply's too, so that the owner
// can read what the server said.
#pragma once

#include "TwHttpCommand.h"

#include <cstdint>
#include <cstdio>
#include <string>

class TwHttpRequestCommand : public TwHttpCommand {
public:
    using TwHttpCommand::TwHttpCommand;
    ~TwHttpRequestCommand() override;
    bool Exec() override;

    // Where the request's body is read from: a text, or a range of a file.
    struct Body {
        const std::string* text = nullptr;
        std::FILE* file = nullptr;
        int64_t start = 0;   // of the range in the file
        int64_t length = 0;  // bytes in all
        int64_t position = 0;
    };

private:
    bool OpenBody();
    void CloseBody();

    Body m_body;
    curl_slist* m_headerList = nullptr;
};
