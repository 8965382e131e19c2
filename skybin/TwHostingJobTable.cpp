/*
 * Keeps two ordered containers in step: m_jobs maps every awaited job number to the message it
 * carried, and m_uploads marks which of those jobs are upload transfers, so each upload is also a
 * key of m_jobs. Forget, Clear and CancelUploads remove from both containers, and cancelling
 * reaches the engine only for jobs the table still holds.
 */
#include "TwHostingJobTable.h"

#include "TwHostingMessageIds.h"
#include "TwTransferEngine.h"

void TwHostingJobTable::AddMessage(unsigned long job, const std::string& text, int messageId) {
    // Assigning through operator[] replaces any earlier record for a reused job number instead of
    // failing.
    m_jobs[job] = SentMessageRecord{text, messageId};
}

void TwHostingJobTable::AddUpload(unsigned long job) {
    m_jobs[job] = SentMessageRecord{};
    m_uploads.insert(job);
}

std::vector<unsigned long> TwHostingJobTable::Jobs() const {
    std::vector<unsigned long> jobs;
    for (const auto& [number, sent] : m_jobs) jobs.push_back(number);
    return jobs;
}

std::string TwHostingJobTable::SentMessage(unsigned long job) const {
    const auto found = m_jobs.find(job);
    return found == m_jobs.end() ? std::string() : found->second.text;
}

int TwHostingJobTable::SentMessageId(unsigned long job) const {
    const auto found = m_jobs.find(job);
    return found == m_jobs.end() ? 0 : found->second.messageId;
}

// A linear scan over every held job; transfers never match, since their message number is 0.
bool TwHostingJobTable::FolderPagePending(unsigned long exceptJob) const {
    for (const auto& [number, sent] : m_jobs)
        if (number != exceptJob && sent.messageId == HOSTING_MSG_DOWNLOAD_FOLDER) return true;
    return false;
}

void TwHostingJobTable::Forget(unsigned long job) {
    m_jobs.erase(job);
    m_uploads.erase(job);
}

void TwHostingJobTable::Clear() {
    m_jobs.clear();
    m_uploads.clear();
}

void TwHostingJobTable::CancelAll(TwTransferEngine* engine) const {
    if (!engine) return;
    for (const auto& [number, sent] : m_jobs) engine->CancelJob(number, true, false);
}

void TwHostingJobTable::CancelUploads(TwTransferEngine* engine) {
    if (engine) {
        for (const unsigned long number : m_uploads) {
            engine->CancelJob(number, true, false);
            m_jobs.erase(number);
        }
    }
    m_uploads.clear();
}
