#include "TwObjectStoreAddress.h"

#include "TwPercentEncoding.h"
#include "TwSiteManifest.h"
#include "TwSigV4.h"
#include "TwText.h"

#include <wx/intl.h>

#include <algorithm>

namespace {

// Writes the reason only when the caller passed a place for it; the result is always false.
bool fail(wxString* error, const wxString& why) {
    if (error) *error = why;
    return false;
}

// Lower-case letters, digits, "." and "-", 3 to 63 characters, a letter or
// digit at both ends: a name every S3-compatible storage accepts.
bool isBucketName(const wxString& name) {
    if (name.length() < 3 || name.length() > 63) return false;
    const auto letterOrDigit = [](wxUniChar c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!letterOrDigit(name[0]) || !letterOrDigit(name.Last())) return false;
    // The ".." test rejects names like "a..b" that the per-character test alone would pass.
    return std::all_of(name.begin(), name.end(), [&](wxUniChar c) { return letterOrDigit(c) || c == '.' || c == '-'; }) &&
           !name.Contains("..");
}

}  // namespace

bool TwObjectStoreAddress::isObjectStoreUrl(const wxString& text) {
    return text.Strip(wxString::both).Lower().StartsWith("s3://");
}

bool TwObjectStoreAddress::isRegion(const wxString& text) {
    // One to 40 lower-case letters, digits and hyphens; the empty string is not a region.
    return !text.empty() && text.length() <= 40 && std::all_of(text.begin(), text.end(), [](wxUniChar c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::optional<TwObjectStoreAddress> TwObjectStoreAddress::parse(const wxString& given, wxString* error) {
    const wxString text = given.Strip(wxString::both);
    if (!isObjectStoreUrl(text)) {
        fail(error, _("An object-storage address starts with s3://, as in s3://bucket/folder/."));
        return std::nullopt;
    }
    const wxString rest = text.substr(5);
    const wxString bucket = rest.BeforeFirst('/');
    if (!isBucketName(bucket)) {
        fail(error, wxString::Format(_("\"%s\" is not a bucket name: it takes 3 to 63 lower-case letters, digits, "
                                       "dots and hyphens."),
                                     bucket));
        return std::nullopt;
    }
    wxString prefix = rest.Contains("/") ? rest.AfterFirst('/') : wxString();
    // The prefix is kept decoded, so "%", "?" and "#" are refused instead of being read as
    // escapes, a query or a fragment.
    if (prefix.Contains("?") || prefix.Contains("#") || prefix.Contains("%")) {
        fail(error, _("The folder in an s3:// address is written plainly, without \"?\", \"#\" or \"%\"."));
        return std::nullopt;
    }
    while (prefix.EndsWith("/")) prefix.RemoveLast();
    if (!prefix.empty() && !TwSiteManifest::isSafePath(prefix)) {
        fail(error, wxString::Format(_("\"%s\" is not a folder name in a bucket."), prefix));
        return std::nullopt;
    }
    TwObjectStoreAddress address;
    address.bucket = bucket;
    address.prefix = prefix.empty() ? wxString() : prefix + "/";
    return address;
}

std::optional<wxString> TwObjectStoreAddress::normalEndpoint(const wxString& given, wxString* error) {
    wxString text = given.Strip(wxString::both);
    // Empty text is accepted and returned empty, which means Amazon's regional endpoint.
    if (text.empty()) return text;
    const wxString lower = text.Lower();
    // hostStart stays 0 when there is no http(s) scheme, which leaves host empty, so the endpoint
    // is rejected.
    const size_t hostStart = lower.StartsWith("https://") ? 8 : lower.StartsWith("http://") ? 7 : 0;
    while (text.EndsWith("/")) text.RemoveLast();
    const wxString host = hostStart ? text.substr(hostStart) : wxString();
    // Only host-name characters, a port colon and IPv6 brackets pass, so a path, a "user@" part or
    // a query makes the endpoint fail.
    const bool plainHost = !host.empty() && std::all_of(host.begin(), host.end(), [](wxUniChar c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == ':' || c == '[' || c == ']';
    });
    if (!plainHost) {
        fail(error, _("The endpoint is written http://HOST[:PORT] or https://HOST[:PORT], without a path or a "
                      "user name."));
        return std::nullopt;
    }
    return lower.substr(0, hostStart) + host.Lower();
}

wxString TwObjectStoreAddress::url() const { return "s3://" + bucket + "/" + prefix; }

wxString TwObjectStoreAddress::effectiveEndpoint() const {
    return endpoint.empty() ? "https://s3." + region + ".amazonaws.com" : endpoint;
}

std::string TwObjectStoreAddress::requestHost() const {
    // Keeps what follows the second "/", dropping the scheme. In virtual-host style the bucket
    // goes in front: "photos.s3.eu-west-1.amazonaws.com".
    const wxString host = effectiveEndpoint().AfterFirst('/').AfterFirst('/');
    return TwUtf8(pathStyle ? host : bucket + "." + host);
}

std::string TwObjectStoreAddress::requestPath(const std::string& key) const {
    // The key is added as given; requestUrl encodes it through canonicalPath.
    return pathStyle ? "/" + TwUtf8(bucket) + "/" + key : "/" + key;
}

std::string TwObjectStoreAddress::requestUrl(const std::string& key, const std::string& canonicalQuery) const {
    // The scheme is the endpoint text before its first ":", so "http" or "https".
    const std::string scheme = TwUtf8(effectiveEndpoint().BeforeFirst(':'));
    std::string url = scheme + "://" + requestHost() + TwSigV4::canonicalPath(requestPath(key));
    // The caller passes a query that is already canonical, so it is added unchanged and only when
    // it is not empty.
    if (!canonicalQuery.empty()) url += "?" + canonicalQuery;
    return url;
}

wxString TwObjectStoreAddress::objectUrl(const std::string& key) const {
    return wxString::FromUTF8(requestUrl(key, {}));
}

wxString TwObjectStoreAddress::websiteAddress() const {
    // A custom endpoint gives an empty address.
    if (!endpoint.empty()) return {};
    return "http://" + bucket + ".s3-website-" + region + ".amazonaws.com/" + TwPercentEncodePath(prefix);
}

// A non-empty prefix already ends in "/", so "trip/" and "index.html" give "trip/index.html".
std::string TwObjectStoreAddress::keyOf(const wxString& relativePath) const { return TwUtf8(prefix + relativePath); }
