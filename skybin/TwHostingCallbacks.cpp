/*
 * Holds the application's callbacks and the one data pointer handed back to each of them. Every
 * report forwards to its callback, and a null callback turns the report into nothing. Set replaces
 * all six values at once, so a later call with nulls silences those reports.
 */
#include "TwHostingCallbacks.h"

#include "TwTraceLog.h"

void TwHostingCallbacks::Set(TwHostingCallback connect, TwHostingCallback transaction, TwHostingCallback finished,
                             void* data, TwHostingCallback output, TwHostingJobStatusCallback jobStatus) {
    m_connect = connect;
    m_transaction = transaction;
    m_finished = finished;
    m_data = data;
    m_output = output;
    m_jobStatus = jobStatus;
}

void TwHostingCallbacks::Connect(TwHostingResult code, unsigned long job, const wxString& text) const {
    if (m_connect) m_connect(code, job, text, m_data);
}

void TwHostingCallbacks::Transaction(TwHostingResult code, unsigned long job, const wxString& text) const {
    if (m_transaction) m_transaction(code, job, text, m_data);
}

void TwHostingCallbacks::Finished(TwHostingResult code, unsigned long job, const wxString& text) const {
    // The text may hold a server's page or reply: verbose only.
    TS_LOG(code == RC_DONE ? TS_MESSAGE : TS_WARNING, wxString::Format("Finished with code %d.", code));
    TS_LOG(TS_VERBOSE, text);
    if (m_finished) m_finished(code, job, text, m_data);
}

void TwHostingCallbacks::Output(TwHostingResult code, unsigned long job, const wxString& text) const {
    if (m_output) m_output(code, job, text, m_data);
}

void TwHostingCallbacks::JobStatus(int state, unsigned long job, const wxString& text) const {
    if (m_jobStatus) m_jobStatus(state, job, text, m_data);
}
