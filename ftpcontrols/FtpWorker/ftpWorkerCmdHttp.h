// The HTTP commands: GET into memory, upload of a local file or of a text
// (HTTP PUT), and the form POST with its three kinds of reply.
#pragma once

#include "ftpWorkerCmdBaseHttp.h"

#include <string>

class ftpWorkerCmdHttpGet : public ftpWorkerCmdBaseHttp {
public:
    using ftpWorkerCmdBaseHttp::ftpWorkerCmdBaseHttp;
    bool Exec() override;
};

// Shared by both uploads: the request set-up and the speed figures.
class ftpWorkerCmdHttpUpload : public ftpWorkerCmdBaseHttp {
public:
    using ftpWorkerCmdBaseHttp::ftpWorkerCmdBaseHttp;
    ~ftpWorkerCmdHttpUpload() override;
    bool GetFeedback() override;

protected:
    void PrepareUpload(curl_off_t size);

private:
    curl_slist* m_requestHeaders = nullptr;
};

class ftpWorkerCmdHttpPut : public ftpWorkerCmdHttpUpload {
public:
    using ftpWorkerCmdHttpUpload::ftpWorkerCmdHttpUpload;
    bool Exec() override;
};

class ftpWorkerCmdHttpPutBuf : public ftpWorkerCmdHttpUpload {
public:
    using ftpWorkerCmdHttpUpload::ftpWorkerCmdHttpUpload;
    bool Exec() override;

private:
    UploadBuffer m_upload;
};

class CPostParametersList;

class ftpWorkerCmdPost : public ftpWorkerCmdBaseHttp {
public:
    using ftpWorkerCmdBaseHttp::ftpWorkerCmdBaseHttp;
    bool Exec() override;
    // "name=value&..." in name order, values escaped by libcurl.
    static std::string MakeParameterList(const CPostParametersList* parameters);
    // The report of the response headers written when an attachment was saved.
    static wxString HeaderReport(const std::map<std::string, std::string>& headers);

private:
    void TakeReply();
};
