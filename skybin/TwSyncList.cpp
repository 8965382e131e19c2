/*
 * Holds the entries of a synchronisation as owned pointers in one sequence and finds them by id or
 * by job number, with the first match winning. The mutating methods take the list's lock, and
 * removal by either key goes through RemoveAt, which also steps back the index into the cumulative
 * table. CalculateCummulative turns m_total into a table of remaining bytes over the file and
 * buffer entries, and GetCumulativeUploadedCount reads the table at the current index.
 */
#include "TwSyncList.h"

#include <wx/intl.h>

#include <atomic>

// Ids come from one atomic counter shared by all lists and starting at 1, so they stay distinct
// across lists and threads.
unsigned long TwSyncList::NextId() {
    static std::atomic<unsigned long> counter{1};
    return counter.fetch_add(1);
}

// This base list has no source to fill from, and it reports success.
bool TwSyncList::FillList(const wxString&, const wxString&) { return true; }

void TwSyncList::AddFileItem(std::unique_ptr<TwSyncEntry> item) {
    // A null entry is dropped.
    if (!item) return;
    const auto guard = Lock();
    m_items.push_back(std::move(item));
}

void TwSyncList::Release() {
    const auto guard = Lock();
    m_items.clear();
}

size_t TwSyncList::GetCount(bool remainingOnly) const {
    // Remaining entries are those with no error and no reason severity.
    if (!remainingOnly) return m_items.size();
    size_t count = 0;
    for (const auto& item : m_items)
        if (item->GetError() == 0 && item->GetReasonSeverity() == 0) ++count;
    return count;
}

// A linear search; `where` is written only on a match.
TwSyncEntry* TwSyncList::FindFileItemById(unsigned long id, Items::iterator* where) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->GetId() == id) {
            if (where) *where = it;
            return it->get();
        }
    }
    return nullptr;
}

TwSyncEntry* TwSyncList::FindFileItemByJob(unsigned long job, Items::iterator* where) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->GetJobNumber() == job) {
            if (where) *where = it;
            return it->get();
        }
    }
    return nullptr;
}

bool TwSyncList::RemoveAt(Items::iterator where) {
    // Callers hold the lock. Only file entries move the index back, and never below 0.
    if ((*where)->GetType() == FT_FILE && m_cumulativeIndex > 0) --m_cumulativeIndex;
    m_items.erase(where);
    return true;
}

bool TwSyncList::RemoveFileItemById(unsigned long id) {
    const auto guard = Lock();
    Items::iterator where;
    // RemoveAt runs only when the lookup found the entry.
    return FindFileItemById(id, &where) && RemoveAt(where);
}

bool TwSyncList::RemoveFileItemByJob(unsigned long job) {
    const auto guard = Lock();
    Items::iterator where;
    return FindFileItemByJob(job, &where) && RemoveAt(where);
}

// Every entry in state `from` takes the job number; a `to` of FIS_NEW leaves the states as they
// are.
void TwSyncList::UpdateJobNumbers(TwSyncEntryState from, unsigned long job, TwSyncEntryState to) {
    const auto guard = Lock();
    for (auto& item : m_items) {
        if (item->GetState() != from) continue;
        item->SetJobNumber(job);
        if (to != FIS_NEW) item->SetState(to);
    }
}

void TwSyncList::SetOriginalJobNumbers(unsigned long job) {
    const auto guard = Lock();
    for (auto& item : m_items) item->SetOriginalJobNumber(job);
}

void TwSyncList::UpdateStateAndError(unsigned long job, TwSyncEntryState state, int error) {
    const auto guard = Lock();
    for (auto& item : m_items)
        if (item->GetJobNumber() == job) item->SetState(state, error);
}

bool TwSyncList::SetErrorById(unsigned long id, int error) {
    const auto guard = Lock();
    TwSyncEntry* item = FindFileItemById(id);
    if (item) item->SetError(error);
    return item != nullptr;
}

bool TwSyncList::SetError(unsigned long job, int error) {
    const auto guard = Lock();
    TwSyncEntry* item = FindFileItemByJob(job);
    if (item) item->SetError(error);
    return item != nullptr;
}

bool TwSyncList::SetReasonById(unsigned long id, int code, int severity, const wxString& text) {
    const auto guard = Lock();
    TwSyncEntry* item = FindFileItemById(id);
    if (item) item->SetReason(code, severity, text);
    return item != nullptr;
}

bool TwSyncList::SetReasonByJob(unsigned long job, int code, int severity, const wxString& text) {
    const auto guard = Lock();
    TwSyncEntry* item = FindFileItemByJob(job);
    if (item) item->SetReason(code, severity, text);
    return item != nullptr;
}

wxString TwSyncList::GetReasonDescr(unsigned long id) {
    const auto guard = Lock();
    const TwSyncEntry* item = FindFileItemById(id);
    if (!item || !item->HasReason()) return {};
    int severity = 0;
    wxString text;
    item->GetReason(severity, text);
    // Severity 1 reads "Warning", and any other severity, 2 included, reads "Error", giving for
    // instance: Warning "a.png": text.
    const wxString level = severity == 1 ? _("Warning") : _("Error");
    return level + " \"" + item->GetFullName() + "\": " + text;
}

int64_t TwSyncList::GetTotal() const {
    const auto guard = Lock();
    return m_total;
}

void TwSyncList::SetTotal(int64_t total) {
    const auto guard = Lock();
    m_total = total;
}

void TwSyncList::AddToTotal(int64_t bytes) {
    const auto guard = Lock();
    m_total += bytes;
}

// With a total of 100 and files of 10, 20 and 30 bytes, the table is [100, 90, 70, 40] and the
// index is 3. Removing one file moves the index to 2, which reads 70.
void TwSyncList::CalculateCummulative() {
    const auto guard = Lock();
    m_cumulative.clear();
    m_cumulative.push_back(m_total);
    size_t counted = 0;
    for (const auto& item : m_items) {
        if (item->GetType() != FT_FILE && item->GetType() != FT_BUFFER) continue;
        m_cumulative.push_back(m_cumulative.back() - item->GetSize());
        ++counted;
    }
    m_cumulativeIndex = counted;
}

int64_t TwSyncList::GetCumulativeUploadedCount() const {
    const auto guard = Lock();
    // Before the table exists, or past its end, the count is 0.
    if (m_cumulativeIndex >= m_cumulative.size()) return 0;
    return m_cumulative[m_cumulativeIndex];
}

void TwSyncList::ApplyArchiveRule(TwSyncEntry& item) const {
    // The trimmed setting is compared, ignoring case, with the extension without its dot, so "zip"
    // flags "Site.ZIP"; an empty setting flags nothing.
    wxString ext = m_settings.archiveExt;
    ext.Trim(true).Trim(false);
    if (ext.empty()) return;
    if (item.GetExt(true) == ext.Lower()) item.SetFlags(item.GetFlags() | FI_FLAG_ARCHIVE);
}
