// The callbacks through which the application hears of the hosting client,
// with the data pointer handed back to each. A callback not set is skipped.
#pragma once

#include "TwHostingTypes.h"

class TwHostingCallbacks {
public:
    void Set(TwHostingCallback connect, TwHostingCallback transaction, TwHostingCallback finished, void* data,
             TwHostingCallback output, TwHostingJobStatusCallback jobStatus);
    // A login needs the connect, transaction and finished callbacks.
    bool CanLogIn() const { return m_connect && m_transaction && m_finished; }

    void Connect(TwHostingResult code, unsigned long job, const wxString& text) const;
    void Transaction(TwHostingResult code, unsigned long job, const wxString& text) const;
    void Finished(TwHostingResult code, unsigned long job, const wxString& text) const;
    void Output(TwHostingResult code, unsigned long job, const wxString& text) const;
    void JobStatus(int state, unsigned long job, const wxString& text) const;

private:
    TwHostingCallback m_connect = nullptr;
    TwHostingCallback m_transaction = nullptr;
    TwHostingCallback m_finished = nullptr;
    TwHostingCallback m_output = nullptr;
    TwHostingJobStatusCallback m_jobStatus = nullptr;
    void* m_data = nullptr;
};
