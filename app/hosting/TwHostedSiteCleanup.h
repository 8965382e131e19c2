// After a publish to the hosting service: what is in the site's folder on
// the service but no longer in the site (a removed photo, a page turned
// off) is found by listing that folder and removed. It runs only once the
// transaction that published the new files has closed, and every path it
// names lies inside the site's own folder.
//
// It only decides; the upload adapter sends the listings and deletions it
// asks for and hands back their answers by job number.
#pragma once

#include <json/value.h>
#include <wx/string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

class TwHostedSiteCleanup {
public:
    struct Request {
        enum Kind { kList, kDelete };
        Kind kind = kList;
        std::string path;  // relative to the site's folder, "" for the folder itself
        bool recursive = false;
    };

    // The site's current files and folders, relative to its folder
    // ("index.html", "fullsize", "fullsize/a.jpg").
    TwHostedSiteCleanup(std::set<std::string> files, std::set<std::string> folders);

    // Requests to send now; each is handed back with Sent once it left.
    std::vector<Request> TakeRequests();
    void Sent(unsigned long job, const Request& request);
    // A request that could not be sent at all.
    void NotSent(const Request& request, const wxString& text);

    bool IsPending(unsigned long job) const { return m_pending.count(job) > 0; }
    // The answer of a listing (the reply's "files") or of a deletion.
    void Answered(unsigned long job, const Json::Value& reply);
    void Failed(unsigned long job, const wxString& text);

    bool IsDone() const { return m_pending.empty() && m_queue.empty(); }
    // Paths that could not be listed or removed, with why.
    const std::vector<wxString>& failures() const { return m_failures; }
    const std::vector<std::string>& removed() const { return m_removed; }

private:
    void OnListing(const std::string& folder, const Json::Value& reply);

    std::set<std::string> m_files;
    std::set<std::string> m_folders;
    std::vector<Request> m_queue;
    std::map<unsigned long, Request> m_pending;
    std::vector<wxString> m_failures;
    std::vector<std::string> m_removed;
};
