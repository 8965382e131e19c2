/*
 * Runs one HTTP request described by the job. Exec picks the libcurl method options from the job's
 * method name. For PUT and POST it also opens a body with OpenBody and gives libcurl the readBody
 * and seekBody callbacks, which share m_body. The reply body goes to a response buffer and the
 * headers to m_headers; after the transfer the headers are copied into the job with lowercased
 * names. The body is closed right after Perform, and the destructor closes it again and frees the
 * header list.
 */
#include "TwHttpRequestCommand.h"

#include "TwCurlStreams.h"
#include "TwTraceLog.h"
#include "TwTransferTrace.h"

#include <wx/intl.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace {

// Copies at most size*count bytes from the current position and never goes past length; returning
// 0 tells libcurl the body has ended. For a file it seeks to start+position before each read, so a
// seek made through seekBody takes effect; with start 100 and position 40 it reads from byte 140.
// A short read or a failed seek aborts the transfer.
size_t readBody(char* buffer, size_t size, size_t count, void* data) {
    auto* body = static_cast<TwHttpRequestCommand::Body*>(data);
    const auto wanted = static_cast<int64_t>(size * count);
    const int64_t take = std::min(wanted, body->length - body->position);
    if (take <= 0) return 0;
    if (body->text) {
        std::memcpy(buffer, body->text->data() + body->position, static_cast<size_t>(take));
    } else {
        if (fseeko(body->file, static_cast<off_t>(body->start + body->position), SEEK_SET) != 0) return CURL_READFUNC_ABORT;
        const size_t got = std::fread(buffer, 1, static_cast<size_t>(take), body->file);
        if (got != static_cast<size_t>(take)) return CURL_READFUNC_ABORT;
    }
    body->position += take;
    return static_cast<size_t>(take);
}

// Only absolute seeks within 0..length are accepted, and anything else answers that it cannot
// seek. The new position is only stored here; readBody applies it on its next call.
int seekBody(void* data, curl_off_t offset, int origin) {
    auto* body = static_cast<TwHttpRequestCommand::Body*>(data);
    if (origin != SEEK_SET || offset < 0 || offset > body->length) return CURL_SEEKFUNC_CANTSEEK;
    body->position = offset;
    return CURL_SEEKFUNC_OK;
}

}  // namespace

TwHttpRequestCommand::~TwHttpRequestCommand() {
    CleanUp();
    CloseBody();
    if (m_headerList) curl_slist_free_all(m_headerList);
}

// With no local path the body is the job's requestBody, held by pointer, so that text must stay
// unchanged until the transfer ends. Otherwise the range starts at bodyOffset, and a negative
// bodyLength means up to the end of the file. For a 1000-byte file with offset 200, length -1
// gives 800 bytes, while length 900 fails as a changed file.
bool TwHttpRequestCommand::OpenBody() {
    m_body = Body{};
    if (m_job->localPath.empty()) {
        m_body.text = &m_job->requestBody;
        m_body.length = static_cast<int64_t>(m_job->requestBody.size());
        return true;
    }
    m_body.file = std::fopen(m_job->localPath.fn_str(), "rb");
    struct stat info {};
    if (!m_body.file || fstat(fileno(m_body.file), &info) != 0) {
        FailLocally(CURLE_READ_ERROR, wxString::Format(_("The file \"%s\" cannot be opened."), m_job->localPath));
        return false;
    }
    const int64_t available = static_cast<int64_t>(info.st_size) - m_job->bodyOffset;
    if (m_job->bodyOffset < 0 || available < 0 || m_job->bodyLength > available) {
        FailLocally(CURLE_READ_ERROR, wxString::Format(_("The file \"%s\" changed while it was being sent."),
                                                       m_job->localPath));
        return false;
    }
    m_body.start = m_job->bodyOffset;
    m_body.length = m_job->bodyLength < 0 ? available : m_job->bodyLength;
    return true;
}

void TwHttpRequestCommand::CloseBody() {
    if (m_body.file) std::fclose(m_body.file);
    m_body = Body{};
}

bool TwHttpRequestCommand::Exec() {
    TwTransferCommand::Exec();
    // Cleared first so that a failed request leaves no headers from an earlier run in the job.
    m_job->responseHeaders.clear();
    const std::string& method = m_job->httpMethod;
    const bool sendsBody = method == "PUT" || method == "POST";
    if (sendsBody && !OpenBody()) {
        m_job->resultText.clear();
        return false;
    }
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(m_job->remoteUrl.utf8_str()));
    m_curlInfo.SetOpt(CURLOPT_TRANSFERTEXT, 0L);  // bodies go as they are
    // A request signed for one host is never sent on to another: the
    // redirect is the reply (object storage names the right endpoint in it).
    m_curlInfo.SetOpt(CURLOPT_FOLLOWLOCATION, 0L);
    // PUT and POST pass the body length in advance. Any method name other than the four listed is
    // sent as a custom request without a body.
    if (method == "PUT") {
        m_curlInfo.SetOpt(CURLOPT_UPLOAD, 1L);
        m_curlInfo.SetOpt(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(m_body.length));
    } else if (method == "POST") {
        m_curlInfo.SetOpt(CURLOPT_POST, 1L);
        m_curlInfo.SetOpt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_body.length));
    } else if (method == "HEAD") {
        m_curlInfo.SetOpt(CURLOPT_NOBODY, 1L);
    } else if (method == "GET") {
        m_curlInfo.SetOpt(CURLOPT_HTTPGET, 1L);
    } else {
        m_curlInfo.SetOpt(CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (sendsBody) {
        m_curlInfo.SetOpt(CURLOPT_READFUNCTION, &readBody);
        m_curlInfo.SetOpt(CURLOPT_READDATA, &m_body);
        m_curlInfo.SetOpt(CURLOPT_SEEKFUNCTION, &seekBody);
        m_curlInfo.SetOpt(CURLOPT_SEEKDATA, &m_body);
    }
    // Frees the list from an earlier Exec on the same command; the job's header lines follow the
    // blanked Expect header exactly as given.
    if (m_headerList) curl_slist_free_all(m_headerList);
    // No "Expect: 100-continue" round trip before a body.
    m_headerList = curl_slist_append(nullptr, "Expect:");
    for (const std::string& line : m_job->requestHeaders) m_headerList = curl_slist_append(m_headerList, line.c_str());
    m_curlInfo.SetOpt(CURLOPT_HTTPHEADER, m_headerList);
    TwReplyBuffer* buffer = NewResponseBuffer();
    m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::WriteMemoryCallback);
    m_curlInfo.SetOpt(CURLOPT_WRITEDATA, buffer);
    m_curlInfo.SetOpt(CURLOPT_HEADERFUNCTION, &TwHttpCommand::WriteHttpHeaderCallback);
    m_curlInfo.SetOpt(CURLOPT_HEADERDATA, &m_headers);
    m_job->resultText.clear();
    m_job->startTimeMs = NowMs();
    m_result = m_curlInfo.Perform();
    // Closing before the status check releases the file whether the transfer succeeded or not.
    CloseBody();
    CheckHttpStatus();
    // Names are lowercased so lookups in the job ignore case. Two headers that differ only by case
    // end up as one entry, and the later one wins.
    for (const auto& [name, value] : m_headers) {
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        m_job->responseHeaders[lower] = value;
    }
    // The result follows m_result as CheckHttpStatus leaves it.
    if (m_result != CURLE_OK) {
        TRANSFER_LOG(TS_WARNING, wxString::Format("%s request of job %lu ended with code %d (HTTP status %ld).",
                                                  method, m_job->jobNumber, m_result, m_job->httpStatus));
        return false;
    }
    return true;
}
