// Where a site goes in S3-compatible object storage: "s3://BUCKET/PREFIX/"
// as the user writes it, with the storage's endpoint, region and way of
// addressing buckets. It never holds a key or a secret.
#pragma once

#include <wx/string.h>

#include <optional>
#include <string>

struct TwObjectStoreAddress {
    wxString bucket;
    wxString prefix;    // decoded; "" or "a/b/"
    wxString endpoint;  // "http[s]://host[:port]" without a path; empty: Amazon's regional endpoint
    wxString region = "us-east-1";
    // Bucket in the path ("/bucket/key") or in the host name ("bucket.host").
    bool pathStyle = false;

    static bool isObjectStoreUrl(const wxString& text);  // starts with "s3://"
    // None, with the reason in `error`, when `text` is not "s3://bucket/[prefix/]".
    static std::optional<TwObjectStoreAddress> parse(const wxString& text, wxString* error = nullptr);
    // An endpoint as typed: empty, or http(s)://host[:port] with at most "/" after it.
    static std::optional<wxString> normalEndpoint(const wxString& text, wxString* error = nullptr);
    static bool isRegion(const wxString& text);

    wxString url() const;  // "s3://bucket/prefix/"
    // The endpoint requests go to: the given one, else https://s3.REGION.amazonaws.com.
    wxString effectiveEndpoint() const;
    // The host (and port) requests name, with the bucket in it for virtual-host addressing.
    std::string requestHost() const;
    // The request's path, not encoded: "/bucket/KEY" or "/KEY"; KEY "" names the bucket.
    std::string requestPath(const std::string& key) const;
    // The request's full address: scheme, host, encoded path and an encoded query.
    std::string requestUrl(const std::string& key, const std::string& canonicalQuery) const;
    // Where an object is read over the web (path encoded).
    wxString objectUrl(const std::string& key) const;
    // The bucket's website address for the prefix where the endpoint has one (Amazon's); else empty.
    wxString websiteAddress() const;
    // "PREFIX" + path, the object key of a file of the site.
    std::string keyOf(const wxString& relativePath) const;

    bool operator==(const TwObjectStoreAddress&) const = default;
};
