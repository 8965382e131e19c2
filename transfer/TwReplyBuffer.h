// The response buffer of a job: bytes appended by libcurl's write callback,
// decoded into text on request.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <string>

class TwTransferJob;

class TwReplyBuffer {
public:
    explicit TwReplyBuffer(TwTransferJob* job = nullptr) : m_job(job) {}

    void Append(const char* data, size_t count) { m_bytes.append(data, count); }
    const char* Data() const { return m_bytes.data(); }
    size_t Size() const { return m_bytes.size(); }
    const std::string& Bytes() const { return m_bytes; }
    TwTransferJob* Job() const { return m_job; }
    void Clear() { std::string().swap(m_bytes); }

    // Decodes the bytes (UTF-8, else the local encoding) into `out` and
    // empties the buffer; sets the job's OPT_UTF8 when UTF-8 served.
    void GetBuffer(wxString& out);

private:
    std::string m_bytes;
    TwTransferJob* m_job;
};
