// The entry list of one synchronisation, shared by the client, its reply
// handlers (on engine threads) and the application. Every changing operation
// takes the list's recursive lock; callers that walk the entries hold it
// through Lock().
#pragma once

#include "TwSyncEntry.h"
#include "TwSyncSettings.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class TwSyncList {
public:
    using Items = std::list<std::unique_ptr<TwSyncEntry>>;

    TwSyncList() = default;
    explicit TwSyncList(const TwSyncSettings& settings) : m_settings(settings) {}
    virtual ~TwSyncList() = default;
    TwSyncList(const TwSyncList&) = delete;
    TwSyncList& operator=(const TwSyncList&) = delete;

    // Fills the list from its source; the plain list is filled by its owner.
    virtual bool FillList(const wxString& source, const wxString& prefix);

    // Ids come from one counter shared by every list of the process.
    static unsigned long NextId();

    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock<std::recursive_mutex>(m_lock); }
    // The entries; walk them while holding Lock().
    Items& GetItems() { return m_items; }
    const Items& GetItems() const { return m_items; }

    void AddFileItem(std::unique_ptr<TwSyncEntry> item);
    void Release();

    // All entries, or those still to transfer (no error, no reason severity).
    size_t GetCount(bool remainingOnly) const;
    TwSyncEntry* FindFileItemById(unsigned long id, Items::iterator* where = nullptr);
    TwSyncEntry* FindFileItemByJob(unsigned long job, Items::iterator* where = nullptr);
    bool RemoveFileItemById(unsigned long id);
    bool RemoveFileItemByJob(unsigned long job);

    void UpdateJobNumbers(TwSyncEntryState from, unsigned long job, TwSyncEntryState to);
    void SetOriginalJobNumbers(unsigned long job);
    void UpdateStateAndError(unsigned long job, TwSyncEntryState state, int error);
    bool SetErrorById(unsigned long id, int error);
    bool SetError(unsigned long job, int error);
    bool SetReasonById(unsigned long id, int code, int severity, const wxString& text);
    bool SetReasonByJob(unsigned long job, int code, int severity, const wxString& text);
    // "Warning" or "Error", the entry's quoted name, ": " and the reason.
    wxString GetReasonDescr(unsigned long id);

    int64_t GetTotal() const;
    void SetTotal(int64_t total);
    void AddToTotal(int64_t bytes);

    void CalculateCummulative();
    // Bytes of as many entries, counted from the end, as have been removed
    // since the table was built.
    int64_t GetCumulativeUploadedCount() const;

    const TwSyncSettings& Settings() const { return m_settings; }

protected:
    // The archive rule: bit 0 when the lower-cased extension equals the
    // sync's archive extension.
    void ApplyArchiveRule(TwSyncEntry& item) const;
    bool RemoveAt(Items::iterator where);

    mutable std::recursive_mutex m_lock;
    TwSyncSettings m_settings;

private:
    int64_t m_total = 0;
    size_t m_cumulativeIndex = 0;
    Items m_items;
    std::vector<int64_t> m_cumulative;
};
