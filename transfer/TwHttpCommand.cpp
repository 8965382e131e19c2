/*
 * Collects response headers through a static libcurl header callback into m_headers and finds them
 * by name regardless of case. When Content-Disposition marks an attachment, the body is routed to
 * a local file; otherwise it goes to the job's memory buffer. Headers arrive before the body, so
 * AttachmentWrite can decide chunk by chunk from headers already stored. The header dump masks
 * secret values, and the status check turns 4xx and 5xx replies into an error.
 */
#include "TwHttpCommand.h"

#include "TwDataFolder.h"
#include "TwTraceLog.h"
#include "TwTransferTrace.h"

#include <wx/filename.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {
// Lengths must match. Bytes are then compared after tolower, so only ASCII letters fold.
bool EqualsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Headers whose values are secrets and never reach the trace log.
bool IsSecretHeader(const std::string& name) {
    // Any name containing "token" or "session" also counts, for example "X-Session-Id" or
    // "X-Auth-Token".
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower == "set-cookie" || lower == "cookie" || lower == "authorization" ||
           lower == "proxy-authorization" || lower == "www-authenticate" || lower.find("token") != std::string::npos ||
           lower.find("session") != std::string::npos;
}
}  // namespace

size_t TwHttpCommand::WriteHttpHeaderCallback(char* data, size_t size, size_t count, void* target) {
    auto* headers = static_cast<std::map<std::string, std::string>*>(target);
    const size_t length = size * count;
    const std::string line(data, length);
    // Each response (after a redirect or a "100 Continue") starts afresh.
    if (line.rfind("HTTP/", 0) == 0) {
        headers->clear();
        return length;
    }
    const size_t colon = line.find(':');
    // The empty "\r\n" line that ends the headers, and any line without a colon, is skipped.
    // Returning the full length is still required, because any other count makes libcurl abort.
    if (length <= 2 || colon == std::string::npos) return length;
    // Strips leading blanks and trailing CR/LF: "Content-Type:  text/html\r\n" gives the key
    // "Content-Type" and the value "text/html". A repeated header keeps its last value.
    size_t valueStart = colon + 1;
    while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t')) ++valueStart;
    size_t valueEnd = line.size();
    while (valueEnd > valueStart && (line[valueEnd - 1] == '\r' || line[valueEnd - 1] == '\n')) --valueEnd;
    (*headers)[line.substr(0, colon)] = line.substr(valueStart, valueEnd - valueStart);
    return length;
}

// A linear scan is needed because keys keep the server's case, so map lookup cannot ignore case.
const std::string* TwHttpCommand::FindHeader(const std::string& name) const {
    for (const auto& [key, value] : m_headers) {
        if (EqualsNoCase(key, name)) return &value;
    }
    return nullptr;
}

bool TwHttpCommand::IsAttachment() const {
    const std::string* disposition = FindHeader("Content-Disposition");
    // A case-sensitive prefix test: "attachment; filename=x" matches, while "inline" or a missing
    // header does not.
    return disposition && disposition->rfind("attachment", 0) == 0;
}

size_t TwHttpCommand::AttachmentWrite(char* data, size_t size, size_t count, void* target) {
    auto* command = static_cast<TwHttpCommand*>(target);
    TwTransferJob* job = command->m_job;
    const size_t length = size * count;
    if (!command->IsAttachment()) {
        if (!job->responseBuffer) {
            TRANSFER_LOG(TS_ERROR, "Failed to get memory buffer.");
            // Returning a count other than length makes libcurl stop the transfer with a write
            // error.
            return length + 1;
        }
        job->responseBuffer->Append(data, length);
        return length;
    }
    TwCommandFile& file = command->m_localFile;
    // The file is opened on the first attachment chunk, with missing folders created first. "wb"
    // truncates any existing file, and a short fwrite aborts the transfer.
    if (!file.stream) {
        file.path = job->localPath;
        const wxFileName name(job->localPath);
        if (!wxFileName::DirExists(name.GetPath())) wxFileName::Mkdir(name.GetPath(), 0777, wxPATH_MKDIR_FULL);
        file.stream = std::fopen(TwStringToPath(job->localPath).c_str(), "wb");
        if (!file.stream) {
            TRANSFER_LOG(TS_ERROR, "Failed to open file for writing attachment.");
            return length + 1;
        }
    }
    return std::fwrite(data, 1, length, file.stream);
}

void TwHttpCommand::HttpHeaderLogDump() const {
    if (m_headers.empty()) {
        TRANSFER_LOG(TS_WARNING, "No HTTP headers in buffer.");
        return;
    }
    wxString dump = "\n";
    for (const auto& [name, value] : m_headers) {
        // Names stay visible; only the values of secret headers become "***".
        dump += wxString::FromUTF8(name) + "  " + (IsSecretHeader(name) ? wxString("***") : wxString::FromUTF8(value)) +
                "\n";
    }
    TRANSFER_LOG(TS_MESSAGE, dump);
}

void TwHttpCommand::CheckHttpStatus() {
    long status = 0;
    // The status stays 0 when there is no handle. An earlier curl error is never replaced; a 404
    // after a clean transfer gives "HTTP status 404".
    if (m_curlInfo.RawHandle()) curl_easy_getinfo(m_curlInfo.RawHandle(), CURLINFO_RESPONSE_CODE, &status);
    m_job->httpStatus = status;
    if (m_result == CURLE_OK && status >= 400) {
        m_result = CURLE_HTTP_RETURNED_ERROR;
        std::snprintf(m_errorBuffer, sizeof m_errorBuffer, "HTTP status %ld", status);
    }
}

TwReplyBuffer* TwHttpCommand::NewResponseBuffer() {
    // Replaces any earlier buffer of the job; the returned pointer stays valid while the job holds
    // it.
    m_job->responseBuffer = std::make_unique<TwReplyBuffer>(m_job);
    return m_job->responseBuffer.get();
}
