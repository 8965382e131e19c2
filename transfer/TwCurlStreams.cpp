/*
 * Implements the libcurl callbacks that serve TwCommandFile, TwUploadBuffer, the reply buffer and
 * the reply-line map. The file callbacks open their file on first call, the memory callbacks copy
 * into or out of buffers, and the header callback sorts reply lines by code. Each callback tied to
 * a job first checks for STATE_PAUSED and refuses the bytes, which ends the transfer.
 */
#include "TwCurlStreams.h"

#include "TwDataFolder.h"
#include "TwTraceLog.h"
#include "TwTransferTrace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

bool TwUploadBuffer::setBuffer(const wxString& text, TwTransferJob* owner) {
    job = owner;
    if (owner && owner->hasFlag(OPT_UTF8)) {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        // A non-empty text that converts to no bytes cannot be spelled in the chosen encoding, so
        // setBuffer fails. An empty text gives an empty upload.
        if (!text.empty() && utf8.length() == 0) return false;
        bytes.assign(utf8.data(), utf8.length());
    } else {
        const wxScopedCharBuffer local = text.mb_str(wxConvLibc);
        if (!text.empty() && local.length() == 0) return false;
        bytes.assign(local.data(), local.length());
    }
    position = 0;
    remaining = bytes.size();
    return true;
}

size_t TwCurlStreams::WriteFileCallback(char* data, size_t size, size_t count, void* target) {
    auto* file = static_cast<TwCommandFile*>(target);
    // Returning fewer bytes than were handed over makes libcurl stop with a write error.
    if (file->job && file->job->getState() == STATE_PAUSED) return 0;
    if (!file->stream) {
        file->stream = std::fopen(TwStringToPath(file->path).c_str(), "wb");
        if (!file->stream) {
            TRANSFER_LOG(TS_ERROR, wxString::Format("Failed to open file %s for writing.", file->path));
            // size * count + 1 differs from the count libcurl expects, so the transfer fails.
            return size * count + 1;
        }
    }
    return std::fwrite(data, size, count, file->stream) * size;
}

size_t TwCurlStreams::WriteMemoryCallback(char* data, size_t size, size_t count, void* target) {
    auto* buffer = static_cast<TwReplyBuffer*>(target);
    if (buffer->Job() && buffer->Job()->getState() == STATE_PAUSED) return 0;
    buffer->Append(data, size * count);
    return size * count;
}

size_t TwCurlStreams::BlackholeCallback(char*, size_t size, size_t count, void*) { return size * count; }

size_t TwCurlStreams::ReadFileCallback(char* buffer, size_t size, size_t count, void* source) {
    auto* file = static_cast<TwCommandFile*>(source);
    if (file->job && file->job->getState() == STATE_PAUSED) return CURL_READFUNC_ABORT;
    if (!file->stream) {
        file->stream = std::fopen(TwStringToPath(file->path).c_str(), "rb");
        if (!file->stream) {
            TRANSFER_LOG(TS_ERROR, wxString::Format("Failed to open file %s for reading.", file->path));
            return CURL_READFUNC_ABORT;
        }
    }
    const size_t read = std::fread(buffer, 1, size * count, file->stream);
    // allRead is set at end of file or, with a known size, as soon as the position reaches it. For
    // a 1000-byte file, the read that returns the last bytes already sets it.
    if ((read == 0 && std::feof(file->stream)) || (file->size > 0 && ftello(file->stream) >= file->size))
        file->allRead = true;
    return read;
}

int TwCurlStreams::SeekFileCallback(void* source, curl_off_t offset, int origin) {
    auto* file = static_cast<TwCommandFile*>(source);
    // A file never opened cannot be repositioned, so libcurl is told it cannot seek.
    if (!file->stream) return CURL_SEEKFUNC_CANTSEEK;
    return fseeko(file->stream, static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

size_t TwCurlStreams::ReadMemoryCallback(char* buffer, size_t size, size_t count, void* source) {
    auto* upload = static_cast<TwUploadBuffer*>(source);
    TwTransferJob* job = upload->job;
    if (job && job->getState() == STATE_PAUSED) return CURL_READFUNC_ABORT;
    if (job) {
        // The total comes from the first call's remaining count, and bytesDone is counted before
        // this copy. For 100 bytes read in 64-byte calls, the second call reports 64 done.
        if (job->bytesTotal <= 0) job->bytesTotal = static_cast<double>(upload->remaining);
        job->bytesDone = job->bytesTotal - static_cast<double>(upload->remaining);
    }
    const size_t copied = std::min(size * count, upload->remaining);
    std::memcpy(buffer, upload->bytes.data() + upload->position, copied);
    upload->position += copied;
    upload->remaining -= copied;
    return copied;
}

size_t TwCurlStreams::WriteHeaderCallback(char* data, size_t size, size_t count, void* target) {
    auto* lines = static_cast<std::map<int, std::string>*>(target);
    const size_t length = size * count;
    // A line needs more than four bytes. "550 No such file\r\n" appends "No such file\r\n" to
    // entry 550, and several lines with one code pile up in one entry.
    if (length > 4) {
        const int code = std::atoi(std::string(data, 3).c_str());
        (*lines)[code].append(data + 4, length - 4);
    }
    return length;
}
