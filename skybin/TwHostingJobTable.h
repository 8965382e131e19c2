// The jobs the client waits for: each message sent, with its text and
// message number, and each upload transfer. A report of a job the table does
// not hold belongs to an abandoned session and is ignored.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class TwTransferEngine;

class TwHostingJobTable {
public:
    void AddMessage(unsigned long job, const std::string& text, int messageId);
    void AddUpload(unsigned long job);
    bool Holds(unsigned long job) const { return m_jobs.count(job) != 0; }
    bool IsUpload(unsigned long job) const { return m_uploads.count(job) != 0; }
    std::vector<unsigned long> Jobs() const;

    // The message sent with `job`: empty text and number 0 for transfers
    // and jobs the table does not hold.
    std::string SentMessage(unsigned long job) const;
    int SentMessageId(unsigned long job) const;
    // Whether a folder-download page other than `exceptJob` awaits its reply.
    bool FolderPagePending(unsigned long exceptJob) const;

    void Forget(unsigned long job);
    void Clear();
    // Cancels every job at `engine` without waiting for reports under way:
    // those wait for the client's lock and then find their job forgotten.
    void CancelAll(TwTransferEngine* engine) const;
    // Cancels the uploads at `engine` and forgets them.
    void CancelUploads(TwTransferEngine* engine);

private:
    struct SentMessageRecord {
        std::string text;   // empty for transfers
        int messageId = 0;  // 0 for transfers
    };

    std::map<unsigned long, SentMessageRecord> m_jobs;
    std::set<unsigned long> m_uploads;
};
