// The account module's other requests: creating an account, and adding,
// editing and deleting posts of a hosting account's stream. Each is one
// synchronous POST with a time-out to the service's account host.
#pragma once

#include <wx/string.h>

#include <cstdint>

struct TwAccountRequest;

class TwCreateAccountRequest {
public:
    // "success", the service's error codes as text, or "ERROR" when no reply
    // arrived (errorString() says why).
    wxString createNewAccount(const wxString& email, const wxString& password, const wxString& slug);
    const wxString& errorString() const { return m_error; }

private:
    wxString m_error;
};

class TwDeletePostRequest {
public:
    // "success", "error" or "ERROR" (no reply).
    wxString deletePost(std::int64_t postId, const wxString& user, const wxString& password, std::int64_t accountId);
};

class TwPostRequest {
public:
    // The post's address, or empty with errorString() set.
    wxString postText(const wxString& title, const wxString& body, const wxString& user, const wxString& password,
                      std::int64_t accountId);
    wxString postEditText(const wxString& title, const wxString& body, const wxString& user, const wxString& password,
                          std::int64_t accountId, std::int64_t postId);
    std::int64_t getPostID() const { return m_postId; }
    const wxString& errorString() const { return m_error; }

private:
    wxString send(const TwAccountRequest& request);
    std::int64_t m_postId = 0;
    wxString m_error;
};
