/*
 * Drives the cleanup of a hosted site as a queue of listing and deletion requests, which the
 * caller sends and answers by job number. Each listing answer queues listings of the folders the
 * site still has and deletions of the entries it no longer has. Requests move from m_queue to
 * m_pending when sent, and leave m_pending when answered or failed.
 */
#include "TwHostedSiteCleanup.h"

#include "TwJsonValues.h"
#include "TwSafePaths.h"

TwHostedSiteCleanup::TwHostedSiteCleanup(std::set<std::string> files, std::set<std::string> folders)
    : m_files(std::move(files)), m_folders(std::move(folders)) {
    // The work starts with a listing of the site's own folder, whose path is "".
    m_queue.push_back(Request{Request::kList, "", false});
}

std::vector<TwHostedSiteCleanup::Request> TwHostedSiteCleanup::TakeRequests() {
    std::vector<Request> out;
    // Swapping empties the queue, so each request is handed out only once.
    out.swap(m_queue);
    return out;
}

void TwHostedSiteCleanup::Sent(unsigned long job, const Request& request) { m_pending[job] = request; }

void TwHostedSiteCleanup::NotSent(const Request& request, const wxString& text) {
    m_failures.push_back("\"" + wxString::FromUTF8(request.path) + "\": " + text);
}

void TwHostedSiteCleanup::Answered(unsigned long job, const Json::Value& reply) {
    const auto found = m_pending.find(job);
    // Answers for jobs that were never passed to Sent, or are already settled, are ignored.
    if (found == m_pending.end()) return;
    const Request request = found->second;
    m_pending.erase(found);
    if (request.kind == Request::kList) {
        OnListing(request.path, reply);
    } else {
        // A deletion counts as done on any answer; the reply's content is not checked.
        m_removed.push_back(request.path);
    }
}

void TwHostedSiteCleanup::Failed(unsigned long job, const wxString& text) {
    const auto found = m_pending.find(job);
    if (found == m_pending.end()) return;
    NotSent(found->second, text);
    m_pending.erase(found);
}

void TwHostedSiteCleanup::OnListing(const std::string& folder, const Json::Value& reply) {
    const Json::Value* files = TwJson::Member(reply, "files");
    if (!files || !files->isArray()) {
        NotSent(Request{Request::kList, folder, false}, "The service's listing has no files.");
        return;
    }
    for (const Json::Value& entry : *files) {
        const std::string name = TwJson::GetString(entry, "name");
        // A name that is not one path component never becomes a path here.
        if (!TwIsSinglePathComponent(name)) continue;
        // Paths are joined relative to the site's folder: the entry "a.jpg" in "fullsize" gives
        // "fullsize/a.jpg", which is deleted when it is not in m_files.
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if (TwJson::GetString(entry, "type") == "dir") {
            // A folder the site still has is looked into; one it no longer
            // has goes with everything in it.
            if (m_folders.count(path))
                m_queue.push_back(Request{Request::kList, path, false});
            else
                m_queue.push_back(Request{Request::kDelete, path, true});
        } else if (!m_files.count(path)) {
            m_queue.push_back(Request{Request::kDelete, path, false});
        }
    }
}
