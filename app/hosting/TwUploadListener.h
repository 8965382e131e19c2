// What the upload adapter tells the application about an upload. Calls come
// on the transfer engine's threads; an implementation hands them to the main
// thread itself.
#pragma once

class TwUploadListener {
public:
    virtual ~TwUploadListener() = default;
    virtual void UploadFinished() = 0;
    virtual void FileUploaded(const char* path) = 0;
    virtual void uploadError(const char* text) = 0;
};
