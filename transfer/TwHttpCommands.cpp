/*
 * Runs the HTTP requests: GET into memory, PUT of a local file, PUT of the job's text, and POST of
 * form fields. Each Exec first calls TwTransferCommand::Exec and sets options on the shared curl
 * handle. It then performs the request and calls CheckHttpStatus, so 4xx/5xx replies fail too, and
 * copies the reply body into resultText only on success. Both uploads go through PrepareUpload. A
 * POST with a localPath can send an attachment to a file and leaves a header report in resultText
 * instead of the body.
 */
#include "TwHttpCommands.h"

#include "TwCurlJobOptions.h"
#include "TwDataFolder.h"
#include "TwPostFields.h"
#include "TwTraceLog.h"
#include "TwTransferTrace.h"


#include <sys/stat.h>

namespace {
void LogCurlError(int result, unsigned long jobNumber) {
    TRANSFER_LOG(TS_WARNING, wxString::Format("Curl returned error code %d for job %lu.", result, jobNumber));
}
}  // namespace

bool TwHttpGetCommand::Exec() {
    TwTransferCommand::Exec();
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(BuildUrl(m_job->remoteUrl).utf8_str()));
    m_curlInfo.SetOpt(CURLOPT_HTTPGET, 1L);
    TwReplyBuffer* buffer = NewResponseBuffer();
    m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::WriteMemoryCallback);
    m_curlInfo.SetOpt(CURLOPT_WRITEDATA, buffer);
    m_curlInfo.SetOpt(CURLOPT_HEADERFUNCTION, &TwHttpCommand::WriteHttpHeaderCallback);
    m_curlInfo.SetOpt(CURLOPT_HEADERDATA, &m_headers);
    if (TwCurlJobOptions::HasSwitch(m_options, "--ignore-content-length")) {
        m_curlInfo.SetOpt(CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
    }
    // Cleared before the request, so a failed GET leaves resultText empty.
    m_job->resultText.clear();
    m_job->startTimeMs = NowMs();
    m_result = m_curlInfo.Perform();
    CheckHttpStatus();
    if (m_result != CURLE_OK) {
        LogCurlError(m_result, m_job->jobNumber);
        HttpHeaderLogDump();
        return false;
    }
    buffer->GetBuffer(m_job->resultText);
    return true;
}

TwHttpUploadCommand::~TwHttpUploadCommand() {
    CleanUp();
    // The "Expect:" list is built once and reused on later runs, so it is freed only here.
    if (m_requestHeaders) curl_slist_free_all(m_requestHeaders);
}

// The body size is given in advance. An empty "Expect:" removes the header libcurl would otherwise
// add.
void TwHttpUploadCommand::PrepareUpload(curl_off_t size) {
    SetCurlUrl(m_job->remoteUrl, m_job->remoteName);
    m_curlInfo.SetOpt(CURLOPT_UPLOAD, 1L);
    m_curlInfo.SetOpt(CURLOPT_INFILESIZE_LARGE, size);
    // No "Expect: 100-continue" round trip before each body.
    if (!m_requestHeaders) m_requestHeaders = curl_slist_append(nullptr, "Expect:");
    m_curlInfo.SetOpt(CURLOPT_HTTPHEADER, m_requestHeaders);
    m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::WriteMemoryCallback);
    m_curlInfo.SetOpt(CURLOPT_WRITEDATA, NewResponseBuffer());
    m_curlInfo.SetOpt(CURLOPT_HEADERFUNCTION, &TwHttpCommand::WriteHttpHeaderCallback);
    m_curlInfo.SetOpt(CURLOPT_HEADERDATA, &m_headers);
}

bool TwHttpUploadCommand::GetFeedback() {
    ReadTransferFigures(true);
    return TwHttpCommand::GetFeedback();
}

bool TwHttpPutCommand::Exec() {
    TwTransferCommand::Exec();
    m_localFile.path = m_job->localPath;
    m_localFile.job = m_job;
    // Opened in binary mode; fstat then gives the exact byte count for CURLOPT_INFILESIZE_LARGE.
    m_localFile.stream = std::fopen(TwStringToPath(m_job->localPath).c_str(), "rb");
    struct stat info {};
    if (!m_localFile.stream || fstat(fileno(m_localFile.stream), &info) != 0) {
        TRANSFER_LOG(TS_ERROR, wxString::Format("CURL upload failed: source file \"%s\" cannot be opened", m_job->localPath));
        m_localFile.Close();
        FailLocally(CURLE_READ_ERROR, wxString::Format("The file \"%s\" cannot be opened.", m_job->localPath));
        return false;
    }
    PrepareUpload(static_cast<curl_off_t>(info.st_size));
    m_curlInfo.SetOpt(CURLOPT_READFUNCTION, &TwCurlStreams::ReadFileCallback);
    m_curlInfo.SetOpt(CURLOPT_READDATA, &m_localFile);
    // The seek callback lets libcurl rewind the file when it has to send the body again.
    m_curlInfo.SetOpt(CURLOPT_SEEKFUNCTION, &TwCurlStreams::SeekFileCallback);
    m_curlInfo.SetOpt(CURLOPT_SEEKDATA, &m_localFile);
    m_job->startTimeMs = NowMs();
    m_result = m_curlInfo.Perform();
    // Closed before the status check, whatever the outcome.
    m_localFile.Close();
    CheckHttpStatus();
    if (m_result != CURLE_OK) {
        m_job->resultText.clear();
        TRANSFER_LOG(TS_ERROR, wxString::Format("CURL upload final result is failed with code %d.", m_result));
        HttpHeaderLogDump();
        return false;
    }
    m_job->responseBuffer->GetBuffer(m_job->resultText);
    return true;
}

bool TwHttpPutBufferCommand::Exec() {
    TwTransferCommand::Exec();
    // The payload moves to its own field on the first run, so that a retry
    // sends it again and never the error text left in resultText.
    if (!m_job->uploadTextTaken) {
        m_job->uploadText = m_job->resultText;
        m_job->uploadTextTaken = true;
    }
    if (!m_upload.setBuffer(m_job->uploadText, m_job)) {
        // A text that cannot be set as the upload buffer fails the job before any request is sent.
        m_result = -1;
        return false;
    }
    PrepareUpload(static_cast<curl_off_t>(m_upload.bytes.size()));
    m_curlInfo.SetOpt(CURLOPT_TRANSFERTEXT, 1L);
    m_curlInfo.SetOpt(CURLOPT_READFUNCTION, &TwCurlStreams::ReadMemoryCallback);
    m_curlInfo.SetOpt(CURLOPT_READDATA, &m_upload);
    m_job->startTimeMs = NowMs();
    m_result = m_curlInfo.Perform();
    CheckHttpStatus();
    if (m_result != CURLE_OK) {
        LogCurlError(m_result, m_job->jobNumber);
        m_job->resultText.clear();
        return false;
    }
    m_job->responseBuffer->GetBuffer(m_job->resultText);
    return true;
}

// Builds "a=1&b=x%20y": names are appended as raw UTF-8 and values are percent-escaped. If
// escaping fails, "name=" stays without a value. A null parameter set gives an empty body.
std::string TwHttpPostCommand::MakeParameterList(const TwPostFields* parameters) {
    std::string body;
    if (!parameters) return body;
    for (const auto& [name, parameter] : parameters->Parameters()) {
        if (!body.empty()) body += "&";
        const wxScopedCharBuffer utf8Name = name.utf8_str();
        body.append(utf8Name.data(), utf8Name.length());
        body += "=";
        const std::string& value = parameter.GetBytes();
        if (char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()))) {
            body += escaped;
            curl_free(escaped);
        }
    }
    return body;
}

// Builds a JSON-like report, e.g. {"headers":{"Content-Type":"text/html"}}. Double quotes in
// values are escaped, so a value holding filename="a.txt" appears as filename=\"a.txt\".
wxString TwHttpPostCommand::HeaderReport(const std::map<std::string, std::string>& headers) {
    wxString report = "{\"headers\":{";
    bool first = true;
    for (const auto& [name, value] : headers) {
        if (!first) report += ",";
        first = false;
        wxString escaped = wxString::FromUTF8(value);
        escaped.Replace("\"", "\\\"");
        report += "\"" + wxString::FromUTF8(name) + "\":\"" + escaped + "\"";
    }
    return report + "}}";
}

bool TwHttpPostCommand::Exec() {
    TwTransferCommand::Exec();
    m_curlInfo.SetOpt(CURLOPT_URL, static_cast<const char*>(BuildUrl(m_job->remoteUrl).utf8_str()));
    const std::string body = MakeParameterList(m_job->postParameters.get());
    // The size is set before CURLOPT_COPYPOSTFIELDS so libcurl copies exactly that many bytes. The
    // local body can then go out of scope.
    m_curlInfo.SetOpt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    m_curlInfo.SetOpt(CURLOPT_COPYPOSTFIELDS, body.c_str());
    m_curlInfo.SetOpt(CURLOPT_HEADERFUNCTION, &TwHttpCommand::WriteHttpHeaderCallback);
    m_curlInfo.SetOpt(CURLOPT_HEADERDATA, &m_headers);
    m_job->resultText.clear();
    // Created even for an attachment run, because AttachmentWrite appends bodies that are not
    // attachments to this buffer.
    TwReplyBuffer* buffer = NewResponseBuffer();
    m_job->startTimeMs = NowMs();
    if (!m_job->localPath.empty()) {
        m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwHttpCommand::AttachmentWrite);
        m_curlInfo.SetOpt(CURLOPT_WRITEDATA, this);
        m_job->setFlag(OPT_ATTACHMENT_FILE, true);
    } else {
        m_curlInfo.SetOpt(CURLOPT_WRITEFUNCTION, &TwCurlStreams::WriteMemoryCallback);
        m_curlInfo.SetOpt(CURLOPT_WRITEDATA, buffer);
    }
    m_result = m_curlInfo.Perform();
    m_localFile.Close();
    CheckHttpStatus();
    if (m_result != CURLE_OK) {
        LogCurlError(m_result, m_job->jobNumber);
        HttpHeaderLogDump();
        // An error page stays readable for an owner that reads the body.
        if (m_result == CURLE_HTTP_RETURNED_ERROR) {
            m_job->setFlag(OPT_ATTACHMENT_FILE, false);
            buffer->GetBuffer(m_job->resultText);
        }
        return false;
    }
    TakeReply();
    return true;
}

// Three outcomes. A body that is not an attachment becomes resultText. A file attachment leaves
// the header report in resultText. A memory attachment sets OPT_ATTACHMENT_MEMORY, and with
// OPT_RAW_RESPONSE its bytes stay in the buffer.
void TwHttpPostCommand::TakeReply() {
    TwReplyBuffer* buffer = m_job->responseBuffer.get();
    if (!IsAttachment()) {
        m_job->setFlag(OPT_ATTACHMENT_FILE, false);
        buffer->GetBuffer(m_job->resultText);
        return;
    }
    if (!m_job->localPath.empty()) {
        m_job->resultText = HeaderReport(m_headers);
        if (m_job->remoteName.empty()) {
            // Searches the escaped report: filename="a.txt" appears there as filename=\"a.txt\",
            // which gives remoteName "a.txt". Without a closing \" the whole rest is taken.
            const wxString marker = "filename=\\\"";
            const int start = m_job->resultText.Find(marker);
            if (start != wxNOT_FOUND) {
                const wxString rest = m_job->resultText.substr(static_cast<size_t>(start) + marker.length());
                const int end = rest.Find("\\\"");
                m_job->remoteName = end == wxNOT_FOUND ? rest : rest.substr(0, static_cast<size_t>(end));
            }
        }
        return;
    }
    m_job->setFlag(OPT_ATTACHMENT_MEMORY, true);
    if (m_job->hasFlag(OPT_RAW_RESPONSE)) {
        m_job->bytesTransferred = static_cast<double>(buffer->Size());
    } else {
        buffer->GetBuffer(m_job->resultText);
        m_job->bytesTransferred = static_cast<double>(m_job->resultText.length());
    }
    // IsAttachment already found this header, so it exists. Only a quoted name replaces
    // remoteName; an unquoted filename leaves it unchanged.
    const std::string& disposition = *FindHeader("Content-Disposition");
    const size_t open = disposition.find('"');
    const size_t close = open == std::string::npos ? std::string::npos : disposition.find('"', open + 1);
    if (close != std::string::npos) m_job->remoteName = wxString::FromUTF8(disposition.substr(open + 1, close - open - 1));
}
