// One library message under construction: the common fields, then the
// supplement members that the message does not have yet, then the
// message's own fields (which overwrite a supplement member of that name).
#pragma once

#include <json/value.h>

#include <string>

class TwHostingMessage {
public:
    static constexpr int kMessageVersion = 1;

    // `supplement`: the parsed supplement object (null for none).
    TwHostingMessage(int messageId, const std::string& applicationId, const std::string& sessionId,
                     const Json::Value& supplement);

    Json::Value& Value() { return m_value; }
    const Json::Value& Value() const { return m_value; }
    // The compact text with its final line feed.
    std::string Text() const;

private:
    void AddJsonSupplement(const Json::Value& supplement, const std::string& entry);

    Json::Value m_value{Json::objectValue};
};
