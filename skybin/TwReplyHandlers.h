// The reply handlers, one class per kind of reply.
#pragma once

#include "TwReplyHandler.h"

class TwConnectReplyHandler : public TwReplyHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

class TwCreateAccountReplyHandler : public TwReplyHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

class TwUserInfoReplyHandler : public TwReplyHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

class TwDirListingReplyHandler : public TwReplyHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

class TwGetFileReplyHandler : public TwReplyHandler {
public:
    bool DoIt() override { return ValidateMsg(); }
};

// Delete, move and create folder: the result names what was done.
class TwFileOperationReplyHandler : public TwReplyHandler {
public:
    explicit TwFileOperationReplyHandler(const char* action) : m_action(action) {}
    bool DoIt() override;

private:
    const char* m_action;
};

class TwDeleteReplyHandler : public TwFileOperationReplyHandler {
public:
    TwDeleteReplyHandler() : TwFileOperationReplyHandler("delete") {}
};

class TwMoveReplyHandler : public TwFileOperationReplyHandler {
public:
    TwMoveReplyHandler() : TwFileOperationReplyHandler("move") {}
};

class TwMakeDirReplyHandler : public TwFileOperationReplyHandler {
public:
    TwMakeDirReplyHandler() : TwFileOperationReplyHandler("mkdir") {}
};

class TwFolderDownloadReplyHandler : public TwReplyHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

// The manifest reply.
class TwTransactionReplyHandler : public TwReplyHandler {
public:
    bool DoIt() override;

private:
    // Entries of this manifest page the reply did not answer.
    void FailUnanswered();
};

// The answer to an upload request (300000).
class TwUploadReplyHandler : public TwReplyHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

// The answer of an upload transfer itself.
class TwAfterUploadReplyHandler : public TwReplyHandler {
public:
    bool DoIt() override;
};

class TwTransactionCloseReplyHandler : public TwReplyHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

// A manifest reply that arrives while the transaction closes: accepted and
// ignored.
class TwIgnoredReplyHandler : public TwReplyHandler {
public:
    bool DoIt() override { return true; }
};
