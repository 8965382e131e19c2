// The URL scheme and the user-facing description of each protocol, by
// TwProtocol value; empty for a value out of range.
#pragma once

#include "TwTransferTypes.h"

#include <wx/string.h>

namespace TwProtocolNames {
constexpr int kCount = 8;

wxString Scheme(TwProtocol protocol);
wxString Description(TwProtocol protocol);
}  // namespace TwProtocolNames
