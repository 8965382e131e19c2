// One place a user can publish to: a hosting account (site) of the user.
#pragma once

#include "TwPlist.h"

#include <json/value.h>
#include <wx/string.h>

class TwPostLocation {
public:
    wxString uid;           // the hosting account's number, in decimal
    wxString url;           // the published site's address
    wxString friendlyName;
    bool isDefault = false;
    bool siteActivated = false;

    TwPlistValue getSerializedDictionary() const;
    void deserializeFromDictionary(const TwPlistValue& dictionary);
    // One element of a "skybin_accounts" reply array.
    void deserializeFromSkybinDictionary(const Json::Value& element);
    wxString getAsString() const;
};
