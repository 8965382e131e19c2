// The places a command's bytes come from and go to (a local file, a buffer
// to upload, a reply buffer, reply lines) and the libcurl read, write and
// seek callbacks that serve them. The callbacks of a job's bytes refuse
// them while the job is paused, which stops its transfer.
#pragma once

#include "TwTransferJob.h"

#include <curl/curl.h>
#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

// A local file a command reads or writes, opened on first use.
struct TwCommandFile {
    wxString path;
    std::FILE* stream = nullptr;
    TwTransferJob* job = nullptr;
    // An upload read its last byte (of `size`, when known): what follows
    // (the reply, the renames after it) runs to its end, a cancel
    // notwithstanding.
    bool allRead = false;
    int64_t size = -1;
    void Close() {
        if (stream) std::fclose(stream);
        stream = nullptr;
    }
};

// Bytes of a buffer upload with a read position.
struct TwUploadBuffer {
    std::string bytes;
    size_t position = 0;
    size_t remaining = 0;
    TwTransferJob* job = nullptr;
    bool setBuffer(const wxString& text, TwTransferJob* owner);
};

namespace TwCurlStreams {
// Into a TwCommandFile.
size_t WriteFileCallback(char* data, size_t size, size_t count, void* file);
// Into a TwReplyBuffer.
size_t WriteMemoryCallback(char* data, size_t size, size_t count, void* buffer);
// Takes the bytes of a request whose data nobody wants.
size_t BlackholeCallback(char* data, size_t size, size_t count, void* unused);
// From a TwCommandFile.
size_t ReadFileCallback(char* buffer, size_t size, size_t count, void* file);
int SeekFileCallback(void* file, curl_off_t offset, int origin);
// From a TwUploadBuffer; keeps the job's byte counts.
size_t ReadMemoryCallback(char* buffer, size_t size, size_t count, void* upload);
// Reply lines into a std::map<int, std::string> by reply code.
size_t WriteHeaderCallback(char* data, size_t size, size_t count, void* lines);
}  // namespace TwCurlStreams
