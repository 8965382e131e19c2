/*
 * Turns a failed object-storage reply into one sentence a person can act on. The checks run in a
 * fixed order: cancellation, no reply, overload, an answer that is not from S3, then known S3
 * error codes, region hints, and finally the storage's own code and message. Error elements are
 * found by plain text search, with no XML parsing or entity decoding.
 */
#include "TwObjectStoreErrors.h"

#include <wx/intl.h>

namespace TwObjectStoreErrors {

// Returns the text between the first opening tag and the next closing tag:
// "<Code>NoSuchBucket</Code>" gives "NoSuchBucket". A missing closing tag, or text over 1024
// characters, gives an empty string.
std::string element(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    const size_t start = xml.find(open);
    if (start == std::string::npos) return {};
    const size_t from = start + open.size();
    const size_t end = xml.find("</" + name + ">", from);
    if (end == std::string::npos || end - from > 1024) return {};
    return xml.substr(from, end - from);
}

bool soundsLikeS3(const TwObjectStoreReply& reply) {
    return !element(reply.body, "Code").empty() || reply.headers.count("x-amz-request-id") > 0;
}

wxString sentence(const TwObjectStoreReply& reply, const TwObjectStoreClient& client) {
    const TwObjectStoreAddress& address = client.address();
    const wxString endpoint = address.effectiveEndpoint();
    const wxString keyId = wxString::FromUTF8(client.credentials().accessKeyId);
    // Cancellation is checked first, so a stopped publish is never reported as a storage error.
    if (reply.cancelled) return _("Publishing was stopped.");
    if (reply.status == 0)
        return wxString::Format(_("The storage at %s cannot be reached: %s"), endpoint, reply.transferError);
    const std::string code = element(reply.body, "Code");
    // These are the replies the client retries, so the sentence says the storage kept refusing.
    if (code == "SlowDown" || reply.status == 503 || reply.status == 500)
        return wxString::Format(_("The storage at %s is busy or failing (HTTP status %ld) and kept refusing. Publish "
                                  "again later."),
                                endpoint, reply.status);
    // At this point the code is empty, so only the x-amz-request-id header can still mark the
    // reply as coming from S3.
    if (code.empty() && !soundsLikeS3(reply))
        return wxString::Format(_("%s does not answer like S3-compatible storage (HTTP status %ld). Check the "
                                  "endpoint."),
                                endpoint, reply.status);
    if (code == "InvalidAccessKeyId")
        return wxString::Format(_("The storage does not know the access key ID \"%s\". Check the key and add the "
                                  "storage again."),
                                keyId);
    if (code == "SignatureDoesNotMatch")
        return wxString::Format(_("The secret access key does not belong to the access key ID \"%s\". Add the "
                                  "storage again with the right secret."),
                                keyId);
    if (code == "NoSuchBucket")
        return wxString::Format(_("There is no bucket \"%s\" at %s. Create it first, or check its name."),
                                address.bucket, endpoint);
    // The region is taken from the error body, else from the x-amz-bucket-region header.
    std::string region = element(reply.body, "Region");
    if (region.empty() && reply.headers.count("x-amz-bucket-region")) region = reply.headers.at("x-amz-bucket-region");
    if (code == "AuthorizationHeaderMalformed" || code == "PermanentRedirect" || code == "IncorrectEndpoint" ||
        code == "IllegalLocationConstraintException" || (reply.status == 301 && !region.empty())) {
        if (!region.empty())
            return wxString::Format(_("The bucket \"%s\" is in the region \"%s\", not \"%s\". Add the storage again "
                                      "with the region %s."),
                                    address.bucket, wxString::FromUTF8(region), address.region,
                                    wxString::FromUTF8(region));
        return wxString::Format(_("The bucket \"%s\" is not in the region \"%s\". Add the storage again with the "
                                  "bucket's region."),
                                address.bucket, address.region);
    }
    if (code == "AccessDenied" || code == "AllAccessDisabled")
        return wxString::Format(_("The access key \"%s\" may not do this in the bucket \"%s\". Give it permission to "
                                  "read, write and delete objects there."),
                                keyId, address.bucket);
    if (code == "AccessControlListNotSupported")
        return wxString::Format(_("The bucket \"%s\" does not take per-object permissions: publish without making "
                                  "the site public, and let the bucket's own policy or a CDN serve it."),
                                address.bucket);
    if (code == "RequestTimeTooSkewed")
        return _("This computer's clock is too far off for the storage to accept its signed requests. Set the clock "
                 "right (automatic date and time), then publish again.");
    // Fallback for any other code: the code, then ": " and the message when there is one, then the
    // status.
    const std::string message = element(reply.body, "Message");
    return wxString::Format(_("The storage refused the request: %s%s (HTTP status %ld)."), wxString::FromUTF8(code),
                            message.empty() ? wxString() : ": " + wxString::FromUTF8(message), reply.status);
}

}  // namespace TwObjectStoreErrors
