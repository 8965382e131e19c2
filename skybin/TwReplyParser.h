// Holds one parsed reply of the hosting service and a current root inside it.
// Every failure is a result, never an exception: replies come from the
// network and may be empty, HTML, or JSON of any shape.
#pragma once

#include <json/value.h>

#include <string>

class TwReplyParser {
public:
    TwReplyParser() = default;
    // The root points into the document, so a parser is not copied.
    TwReplyParser(const TwReplyParser&) = delete;
    TwReplyParser& operator=(const TwReplyParser&) = delete;

    // Parses `text` (comments allowed). Fails when the text is empty, is not
    // valid JSON, or yields an empty object or array; a failure is written to
    // the trace log and leaves an empty document.
    bool Parse(const std::string& text);
    // Parse without the trace record.
    bool DoParse(const std::string& text);

    // When the current root has member `key`, it becomes the root (true);
    // otherwise the root returns to the whole document (false).
    bool SetRoot(const std::string& key);
    // Parses `text` first; false when that fails.
    bool SetRoot(const std::string& key, const std::string& text);

    Json::Value GetRoot() const;

    // The integer "message_id" of the document's "response" member; -1 when
    // the last parse failed or there is none.
    int GetMsgId() const;

    // True with the reader's messages when the last parse failed.
    bool GetErrorMessages(std::string& out) const;

private:
    Json::Value m_document;
    const Json::Value* m_root = &m_document;
    std::string m_errors;
    bool m_failed = false;
};
