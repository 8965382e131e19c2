/*
 * Wraps a parsed JSON document with a movable root. Parse and DoParse fill the document and the
 * failure flag. SetRoot narrows the root to a member of the current root, so repeated calls walk
 * deeper, and GetRoot returns a copy. GetMsgId and GetErrorMessages read the outcome of the last
 * parse.
 */
#include "UCVJsonParser.h"

#include "TraceSystem.h"
#include "UCVJsonValues.h"

#include <wx/thread.h>

bool UCVJsonParser::DoParse(const std::string& text) {
    // Every parse first resets the root to the whole document and assumes failure until all checks
    // pass.
    m_root = &m_document;
    m_errors.clear();
    m_failed = true;
    if (text.empty()) {
        m_document = Json::Value();
        m_errors = "The text is empty.";
        return false;
    }
    if (!UCVJson::Parse(text, m_document, &m_errors)) {
        if (m_errors.empty()) m_errors = "The text is not valid JSON.";
        return false;
    }
    // "{}" and "[]" parse but count as failures, and the document is cleared.
    if ((m_document.isObject() || m_document.isArray()) && m_document.empty()) {
        m_errors = "The document is an empty object or array.";
        m_document = Json::Value();
        return false;
    }
    m_failed = false;
    return true;
}

bool UCVJsonParser::Parse(const std::string& text) {
    if (DoParse(text)) return true;
    TS_LOG(TS_WARNING, wxString("Failed to parse message: ") + wxString::FromUTF8(m_errors));
    return false;
}

bool UCVJsonParser::SetRoot(const std::string& key) {
    if (const Json::Value* member = UCVJson::Member(*m_root, key.c_str())) {
        m_root = member;
        return true;
    }
    // A missing key puts the root back at the whole document, not where it was.
    m_root = &m_document;
    return false;
}

bool UCVJsonParser::SetRoot(const std::string& key, const std::string& text) {
    if (!Parse(text)) return false;
    return SetRoot(key);
}

Json::Value UCVJsonParser::GetRoot() const { return *m_root; }

int UCVJsonParser::GetMsgId() const {
    // Reads response.message_id; gives -1 after a failed parse or when either member is missing.
    if (m_failed) return -1;
    const Json::Value* response = UCVJson::Member(m_document, "response");
    if (!response) return -1;
    return UCVJson::GetInt(*response, "message_id", -1);
}

bool UCVJsonParser::GetErrorMessages(std::string& out) const {
    out = m_failed ? m_errors : std::string();
    return m_failed;
}
