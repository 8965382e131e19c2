// Base of the reply handlers: one object per kind of reply, held by the
// client's TwReplyHandlerTable and reused for every reply of that kind. A
// handler checks the reply, updates the client's maps and the entry list, may
// send the next message, and leaves a result text and an error text behind.
// Handlers run under the client's lock, one reply at a time.
#pragma once

#include <json/value.h>
#include <wx/string.h>

#include <string>
#include <vector>

class TwHostingClient;

struct TwServiceError {
    int code = 0;
    int severity = 0;
    std::string description;
    std::string localisedDescription;
};

class TwReplyHandler {
public:
    virtual ~TwReplyHandler() = default;

    // The job that brought the reply and its clientValue.
    void SetJob(unsigned long jobNumber, long clientValue);
    // Clears the texts, stores the client and the reply; the reply must have
    // "status" and "session_id" (which the client keeps for later messages).
    bool Init(TwHostingClient* client, const Json::Value& reply);
    virtual bool DoIt() = 0;
    virtual wxString GetResultString() const { return m_resultText; }
    // True when "status" is "success"; otherwise records the errors.
    virtual bool ValidateMsg();

    const wxString& GetErrorText() const { return m_errorText; }
    bool HasErrorCode(int code) const;
    int GetFirstServerErrorCode() const;
    int GetFirstServerErrorSeverity() const;
    std::string GetFirstServerErrorText() const;

protected:
    // Turns one entry into an upload job to `uploadUrl`.
    bool SubmitItemForUpload(unsigned long id, const std::string& uploadUrl);
    bool RemoveItemFromListById(unsigned long id);
    // "action", "path", "name", "size", "date" and "skybin_account" of the
    // entry served by this handler's job.
    bool MakeJsonFeedback(const std::string& action, Json::Value& out);
    // Requires member `key`; sets `missingText` as the error text when absent.
    bool Require(const char* key, const wxString& missingText);

    Json::Value m_reply;
    std::vector<TwServiceError> m_errors;
    wxString m_errorText;
    TwHostingClient* m_client = nullptr;
    unsigned long m_jobNumber = 0;
    long m_clientValue = 0;
    wxString m_resultText;
};
