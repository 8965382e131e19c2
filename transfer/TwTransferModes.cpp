/*
 * Keeps one process-wide pattern list behind a mutex-guarded singleton and picks ASCII mode when a
 * file name matches a pattern or, on request, when the file's first bytes look like text. Before
 * Init, and whenever neither test passes, the mode is binary. Patterns are semicolon-separated and
 * compared in lower case against the name after the last slash or backslash.
 */
#include "TwTransferModes.h"

#include "TwTraceLog.h"
#include "TwTransferTrace.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/tokenzr.h>

#include <cctype>
#include <memory>

namespace {
std::mutex g_instanceLock;
std::unique_ptr<TwTransferModes> g_instance;

wxString FullName(const wxString& path) {
    const size_t separator = path.find_last_of("/\\");
    return separator == wxString::npos ? path : path.substr(separator + 1);
}
}  // namespace

TwTransferModes* TwTransferModes::GetInstance() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    // After ReleaseInstance the next call builds a new instance that has no patterns and is not
    // initialized.
    if (!g_instance) g_instance.reset(new TwTransferModes());
    return g_instance.get();
}

void TwTransferModes::ReleaseInstance() {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    g_instance.reset();
}

bool TwTransferModes::Init(const std::vector<wxString>& patterns) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_patterns = patterns;
    m_initialized = true;
    return true;
}

void TwTransferModes::Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_patterns.clear();
    m_initialized = false;
}

TwTransferType TwTransferModes::GetTransferMode(const wxString& fileName, bool checkContent) {
    // Only the flag is read under m_lock: IsExtensionDefined takes the same non-recursive mutex,
    // so it must be free first.
    bool initialized;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        initialized = m_initialized;
    }
    TwTransferType mode = TRANSFER_BINARY;
    if (initialized && (IsExtensionDefined(fileName) || (checkContent && IsTextFile(fileName)))) {
        mode = TRANSFER_ASCII;
    }
    TRANSFER_LOG_VERBOSE(wxString::Format("File: %s. Will be transferred using the mode %s", fileName,
                                          mode == TRANSFER_ASCII ? "ASCII" : "Binary"));
    return mode;
}

bool TwTransferModes::PatternMatches(const wxString& pattern, const wxString& name) {
    if (pattern.empty()) return false;
    // "*.*" matches any name, even one without a dot. "*.txt" compares what follows the last dot,
    // or the whole name when there is none, so "txt" matches too. "readme.*" needs a dot and
    // compares what precedes the last one.
    if (pattern == "*.*") return true;
    const size_t dot = name.rfind('.');
    if (pattern.StartsWith("*.")) {
        const wxString extension = dot == wxString::npos ? name : name.substr(dot + 1);
        return pattern.substr(2) == extension;
    }
    if (pattern.EndsWith(".*")) {
        return dot != wxString::npos && pattern.substr(0, pattern.length() - 2) == name.substr(0, dot);
    }
    return pattern == name;
}

bool TwTransferModes::IsExtensionDefined(const wxString& fileName) {
    const wxString name = FullName(fileName).Lower();
    std::lock_guard<std::mutex> guard(m_lock);
    for (const wxString& text : m_patterns) {
        // wxTOKEN_RET_EMPTY_ALL also yields empty tokens, as in "*.txt;;", which PatternMatches
        // rejects.
        wxStringTokenizer patterns(text.Lower(), ";", wxTOKEN_RET_EMPTY_ALL);
        while (patterns.HasMoreTokens()) {
            if (PatternMatches(patterns.GetNextToken(), name)) return true;
        }
    }
    return false;
}

bool TwTransferModes::GetFileInfo(const wxString& path, int& oddBytes, int& bytesRead, bool& binary) {
    wxFFile file;
    if (!wxFileExists(path) || !file.Open(path, "rb")) return false;
    binary = false;
    oddBytes = 0;
    bytesRead = 0;
    unsigned char byte = 0;
    // Reads up to 1025 bytes. Any control byte other than tab, LF, VT and CR ends the scan as
    // binary at once; other unprintable bytes only count as odd.
    while (bytesRead <= 1024 && file.Read(&byte, 1) == 1) {
        ++bytesRead;
        if (byte < 32 && byte != 9 && byte != 10 && byte != 11 && byte != 13) {
            binary = true;
            return true;
        }
        if (!std::isprint(byte) && !std::isspace(byte)) ++oddBytes;
    }
    return true;
}

bool TwTransferModes::IsTextFile(const wxString& path) {
    int oddBytes = 0;
    int bytesRead = 0;
    bool binary = false;
    if (!GetFileInfo(path, oddBytes, bytesRead, binary) || binary) return false;
    // An empty file counts as text; otherwise 300 odd bytes out of 1000 pass and 301 do not.
    return bytesRead == 0 || static_cast<double>(oddBytes) / bytesRead <= 0.3;
}
