// The transfer engine the client makes for itself when it is given none:
// an FtpWorkerEngine that knows the client's job callback.
#pragma once

#include "FtpWorkerEngine.h"

class UCVFtpWorker : public FtpWorkerEngine {
public:
    UCVFtpWorker(FtpJobCallback callback, void* data) {
        m_ownerCallback = callback;
        m_ownerCallbackData = data;
    }
    FtpJobCallback GetJobCallback() const { return m_ownerCallback; }
    void* GetJobCallbackData() const { return m_ownerCallbackData; }
};
