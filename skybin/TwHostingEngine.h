// The transfer engine the client makes for itself when it is given none:
// a TwTransferEngine that knows the client's job callback.
#pragma once

#include "TwTransferEngine.h"

class TwHostingEngine : public TwTransferEngine {
public:
    TwHostingEngine(TwJobCallback callback, void* data) {
        m_ownerCallback = callback;
        m_ownerCallbackData = data;
    }
};
