/*
 * Parses one reply text into an owned JSON document and keeps a root pointer into it. SetRoot
 * moves that pointer one member down or resets it to the whole document. A failed parse is kept in
 * m_failed and m_errors, which GetMsgId and GetErrorMessages read.
 */
#include "TwReplyParser.h"

#include "TwJsonValues.h"
#include "TwTraceLog.h"


bool TwReplyParser::DoParse(const std::string& text) {
    // The root is reset first, so no pointer into the previous document survives a new parse.
    m_root = &m_document;
    m_errors.clear();
    m_failed = true;
    if (text.empty()) {
        m_document = Json::Value();
        m_errors = "The text is empty.";
        return false;
    }
    if (!TwJson::Parse(text, m_document, &m_errors)) {
        if (m_errors.empty()) m_errors = "The text is not valid JSON.";
        return false;
    }
    // Only an empty object or array is refused here; a non-empty one, or any other value, passes.
    if ((m_document.isObject() || m_document.isArray()) && m_document.empty()) {
        m_errors = "The document is an empty object or array.";
        m_document = Json::Value();
        return false;
    }
    m_failed = false;
    return true;
}

bool TwReplyParser::Parse(const std::string& text) {
    if (DoParse(text)) return true;
    TS_LOG(TS_WARNING, wxString("Failed to parse message: ") + wxString::FromUTF8(m_errors));
    return false;
}

bool TwReplyParser::SetRoot(const std::string& key) {
    if (const Json::Value* member = TwJson::Member(*m_root, key.c_str())) {
        m_root = member;
        return true;
    }
    m_root = &m_document;
    return false;
}

bool TwReplyParser::SetRoot(const std::string& key, const std::string& text) {
    if (!Parse(text)) return false;
    return SetRoot(key);
}

// Returns a copy of the current root.
Json::Value TwReplyParser::GetRoot() const { return *m_root; }

int TwReplyParser::GetMsgId() const {
    if (m_failed) return -1;
    const Json::Value* response = TwJson::Member(m_document, "response");
    if (!response) return -1;
    return TwJson::GetInt(*response, "message_id", -1);
}

bool TwReplyParser::GetErrorMessages(std::string& out) const {
    out = m_failed ? m_errors : std::string();
    return m_failed;
}
