// Decides ASCII or binary transfer for TRANSFER_AUTO jobs from name patterns
// ("*.html;*.txt", "Makefile", "readme.*", "*.*"), and optionally from a
// sample of the local file's first bytes.
#pragma once

#include "TwTransferTypes.h"

#include <wx/string.h>

#include <mutex>
#include <vector>

class TwTransferModes {
public:
    static TwTransferModes* GetInstance();
    static void ReleaseInstance();

    bool Init(const std::vector<wxString>& patterns);
    void Release();

    TwTransferType GetTransferMode(const wxString& fileName, bool checkContent);
    bool IsExtensionDefined(const wxString& fileName);
    static bool IsTextFile(const wxString& path);
    static bool GetFileInfo(const wxString& path, int& oddBytes, int& bytesRead, bool& binary);

private:
    TwTransferModes() = default;
    static bool PatternMatches(const wxString& pattern, const wxString& name);

    std::mutex m_lock;  // owners replace the list while workers read it
    std::vector<wxString> m_patterns;
    bool m_initialized = false;
};
