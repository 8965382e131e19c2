// The reply handlers, one class per kind of reply.
#pragma once

#include "UCVRespHandler.h"

class UCVRespHandler_Connect : public UCVRespHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

class UCVRespHandler_CreateAccount : public UCVRespHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

class UCVRespHandler_UserInfo : public UCVRespHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

class UCVRespHandler_DirListing : public UCVRespHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

class UCVRespHandler_GetFile : public UCVRespHandler {
public:
    bool DoIt() override { return ValidateMsg(); }
};

// Delete, move and create folder: the result names what was done.
class UCVRespHandler_FileOperation : public UCVRespHandler {
public:
    explicit UCVRespHandler_FileOperation(const char* action) : m_action(action) {}
    bool DoIt() override;

private:
    const char* m_action;
};

class UCVRespHandler_Delete : public UCVRespHandler_FileOperation {
public:
    UCVRespHandler_Delete() : UCVRespHandler_FileOperation("delete") {}
};

class UCVRespHandler_AfterMove : public UCVRespHandler_FileOperation {
public:
    UCVRespHandler_AfterMove() : UCVRespHandler_FileOperation("move") {}
};

class UCVRespHandler_AfterMakeDir : public UCVRespHandler_FileOperation {
public:
    UCVRespHandler_AfterMakeDir() : UCVRespHandler_FileOperation("mkdir") {}
};

class UCVRespHandler_FolderDownload : public UCVRespHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

// The manifest reply.
class UCVRespHandler_Transaction : public UCVRespHandler {
public:
    bool DoIt() override;

private:
    // Entries of this manifest page the reply did not answer.
    void FailUnanswered();
};

// The answer to an upload request (300000).
class UCVRespHandler_Upload : public UCVRespHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

// The answer of an upload transfer itself.
class UCVRespHandler_AfterUpload : public UCVRespHandler {
public:
    bool DoIt() override;
};

class UCVRespHandler_TransactionClose : public UCVRespHandler {
public:
    bool ValidateMsg() override;
    bool DoIt() override;
};

// A manifest reply that arrives while the transaction closes: accepted and
// ignored.
class UCVRespHandler_Dummy : public UCVRespHandler {
public:
    bool DoIt() override { return true; }
};
