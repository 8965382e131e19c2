/*
 * Assembles one protocol message as a JSON object. The constructor writes the common fields, then
 * copies supplement members the object lacks: first from the entry named by the message number,
 * then from "all". For a member named in both entries, the numbered entry's value wins.
 */
#include "TwHostingMessage.h"

#include "TwJsonValues.h"

TwHostingMessage::TwHostingMessage(int messageId, const std::string& applicationId, const std::string& sessionId,
                                   const Json::Value& supplement) {
    m_value["message_id"] = messageId;
    m_value["message_version"] = kMessageVersion;
    m_value["application_id"] = applicationId;
    if (!sessionId.empty()) m_value["session_id"] = sessionId;
    AddJsonSupplement(supplement, std::to_string(messageId));
    AddJsonSupplement(supplement, "all");
}

void TwHostingMessage::AddJsonSupplement(const Json::Value& supplement, const std::string& entry) {
    const Json::Value* extra = TwJson::Member(supplement, entry.c_str());
    if (!extra || !extra->isObject()) return;
    for (const std::string& name : extra->getMemberNames())
        if (!m_value.isMember(name)) m_value[name] = (*extra)[name];
}

std::string TwHostingMessage::Text() const { return TwJson::Compact(m_value); }
