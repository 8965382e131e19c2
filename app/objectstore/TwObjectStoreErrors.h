// What went wrong with a request to object storage, as a sentence a person
// can act on: the error code the storage sent, or that no storage answered.
#pragma once

#include "TwObjectStoreClient.h"

#include <wx/string.h>

#include <string>

namespace TwObjectStoreErrors {

// The <Code> (or <Region>, <Message>) of an S3 error body; empty when absent.
std::string element(const std::string& xml, const std::string& name);
// Whether the reply came from S3-compatible storage at all: an XML body
// with an error code, or the storage's request id header.
bool soundsLikeS3(const TwObjectStoreReply& reply);
// The sentence for a reply that did not succeed.
wxString sentence(const TwObjectStoreReply& reply, const TwObjectStoreClient& client);

}  // namespace TwObjectStoreErrors
