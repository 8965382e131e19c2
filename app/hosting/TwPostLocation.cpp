/*
 * Converts a post location to and from two forms. One is a plist dictionary that stores both flags
 * as the strings "1" and "0". The other is one JSON element of a hosting reply, whose loosely
 * typed flags go through jsonTruth. getAsString gives a multi-line text for logs.
 */
#include "TwPostLocation.h"

#include "TwJsonValues.h"

namespace {

// "y", "yes", "true", "1" or a true JSON value.
bool jsonTruth(const Json::Value& value) {
    if (value.isBool()) return value.asBool();
    if (value.isNumeric()) return value.asDouble() != 0;  // asDouble reads every number
    if (value.isString()) {
        const std::string text = value.asString();
        // Only the first character decides, so "Yes" and "10" are true. The string "0.5" is false,
        // while the number 0.5 is true.
        return !text.empty() && (text[0] == 'y' || text[0] == 'Y' || text[0] == 't' || text[0] == 'T' ||
                                 (text[0] >= '1' && text[0] <= '9'));
    }
    // Null, arrays and objects are false, so a member missing from the element counts as false.
    return false;
}

wxString jsonText(const Json::Value& value) { return wxString::FromUTF8(TwJson::ToText(value)); }

}  // namespace

TwPlistValue TwPostLocation::getSerializedDictionary() const {
    TwPlistValue d = TwPlistValue::dictionary();
    d.set("uid", uid);
    d.set("url", url);
    d.set("friendlyName", friendlyName);
    // Stored as text so that deserializeFromDictionary can read it back with asBool.
    d.set("isDefault", isDefault ? "1" : "0");
    d.set("siteActivated", siteActivated ? "1" : "0");
    return d;
}

void TwPostLocation::deserializeFromDictionary(const TwPlistValue& d) {
    uid = d.get("uid").asWxString();
    url = d.get("url").asWxString();
    friendlyName = d.get("friendlyName").asWxString();
    // false is the fallback given to asBool.
    isDefault = d.get("isDefault").asBool(false);
    siteActivated = d.get("siteActivated").asBool(false);
}

void TwPostLocation::deserializeFromSkybinDictionary(const Json::Value& element) {
    // A non-object element leaves every field as it was.
    if (!element.isObject()) return;
    url = jsonText(element["site_url"]);
    // The element gives no separate name here, so the address doubles as it.
    friendlyName = url;
    uid = jsonText(element["id"]);
    isDefault = jsonTruth(element["default"]);
    siteActivated = jsonTruth(element["site_activated"]);
}

wxString TwPostLocation::getAsString() const {
    return wxString::Format("\n\tSTREAM:\n\tuid: %s\n\turl: %s\n\tfriendlyName: %s\n\tisDefault: %d\n\tsiteActivated: %d\n",
                            uid, url, friendlyName, isDefault ? 1 : 0, siteActivated ? 1 : 0);
}
