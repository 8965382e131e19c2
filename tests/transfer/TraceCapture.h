// Captures trace records for the duration of a test.
#pragma once

#include "TwTraceLog.h"

#include <mutex>
#include <string>
#include <vector>

class TraceCapture {
public:
    explicit TraceCapture(bool verbose = false) {
        TwTraceLog::ReleaseInstance();
        TwTraceLog* ts = TwTraceLog::GetInstance();
        ts->Init(false, nullptr, "test", "", true, false, false);
        ts->SetVerboseMode(verbose);
        ts->SetRecordListener([this](TwTraceType level, const wxString& text) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_records.push_back({level, std::string(text.utf8_str())});
        });
    }
    ~TraceCapture() { TwTraceLog::ReleaseInstance(); }

    // Number of records at `level` whose text contains `part`.
    size_t Count(TwTraceType level, const std::string& part) const {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t count = 0;
        for (const Record& record : m_records) {
            if (record.level == level && record.text.find(part) != std::string::npos) ++count;
        }
        return count;
    }
    bool Contains(const std::string& part) const {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const Record& record : m_records) {
            if (record.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::string All() const {
        std::lock_guard<std::mutex> guard(m_lock);
        std::string all;
        for (const Record& record : m_records) all += record.text + "\n";
        return all;
    }

private:
    struct Record {
        TwTraceType level;
        std::string text;
    };
    mutable std::mutex m_lock;
    std::vector<Record> m_records;
};
