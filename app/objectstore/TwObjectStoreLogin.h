// What Folioset remembers to publish to a bucket: the address with its
// endpoint, region and addressing, the access key ID and, in memory only,
// its secret.
#pragma once

#include "TwObjectStoreAddress.h"

struct TwObjectStoreLogin {
    TwObjectStoreAddress address;
    wxString accessKeyId;
    wxString webAddress;      // optional http(s) address where the prefix is seen (a CDN, a domain)
    bool makePublic = false;  // objects world-readable and the bucket a website
    wxString secret;          // in memory only, never written with the login
};
