// TwBufferSink: an owner's receiver for the buffer downloads (TASK_GETBUF_2,
// TASK_GETBUF_3) and for the folder walk of the folder archive download.
#pragma once

#include <wx/string.h>

#include <cstddef>

class TwBufferSink {
public:
    virtual ~TwBufferSink() = default;
    // The bytes of one downloaded file and the URL they came from.
    virtual void OnFileBytes(const wxString& url, const char* data, size_t count) = 0;
    // A folder of the walk, announced before its files are queued.
    virtual void OnFolder(const wxString& url) = 0;
};
