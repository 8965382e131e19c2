// The hosting sheet's form for S3-compatible storage, without widgets: the
// s3://bucket/prefix/ address, the endpoint, region, access key ID and
// secret, whether the site is made public, and its web address; checked as
// `folioset-cli server add` checks them, then remembered.
#pragma once

#include "TwObjectStoreLogins.h"

#include <wx/string.h>

#include <optional>

class TwObjectStoreSettings {
public:
    explicit TwObjectStoreSettings(TwObjectStoreLogins& logins) : m_logins(logins) {}

    // Fills the form from the remembered login of a site's s3:// address.
    void load(const wxString& publishTo);

    wxString address;   // s3://bucket/prefix/
    wxString endpoint;  // empty: Amazon S3
    wxString region;
    wxString accessKeyId;
    wxString secret;  // empty: the remembered one
    wxString webAddress;
    bool makePublic = false;

    bool secretRemembered() const { return m_secretRemembered; }
    wxString secretNote() const;

    // What is wrong with each field, shown under it; empty when right.
    wxString addressError, endpointError, regionError, accessKeyError, webAddressError;
    bool check();
    // Checks and remembers the login; its s3:// address, or none with the
    // reason in `error` (empty when a field shows what is wrong).
    std::optional<wxString> remember(wxString* error);

private:
    TwObjectStoreLogins& m_logins;
    bool m_secretRemembered = false;
};
