/*
 * Maps each TwProtocol value to a fixed URL scheme and a translatable description through two
 * arrays indexed by that value, with out-of-range values giving empty text.
 */
#include "TwProtocolNames.h"

#include <wx/intl.h>

#include <iterator>

namespace {
// Both explicit FTPS entries use the plain "ftp" scheme; the last protocol has no scheme.
const char* const kSchemes[] = {"ftp", "sftp", "ftps", "ftp", "ftp", "http", "https", ""};

const char* const kDescriptions[] = {
    wxTRANSLATE("FTP"),
    wxTRANSLATE("SFTP over SSH, standard port is 22"),
    wxTRANSLATE("FTPS over TSL/SSL (implicit encryption)"),
    wxTRANSLATE("FTPS over SSL (explicit encryption)"),
    wxTRANSLATE("FTPS over TLS (explicit encryption)"),
    wxTRANSLATE("HTTP, standard port is 80"),
    wxTRANSLATE("HTTPS, standard port is 443"),
    wxTRANSLATE("Tarnwick Skybin"),
};

// Compilation fails if either table loses step with kCount.
static_assert(std::size(kSchemes) == TwProtocolNames::kCount && std::size(kDescriptions) == TwProtocolNames::kCount);

bool InRange(TwProtocol protocol) {
    const int index = static_cast<int>(protocol);
    // A negative value or one of kCount or more gives empty text rather than reading past the
    // tables.
    return index >= 0 && index < TwProtocolNames::kCount;
}
}  // namespace

wxString TwProtocolNames::Scheme(TwProtocol protocol) {
    return InRange(protocol) ? wxString(kSchemes[protocol]) : wxString();
}

wxString TwProtocolNames::Description(TwProtocol protocol) {
    // wxTRANSLATE only marks the texts; the lookup in the current language happens here, on each
    // call.
    return InRange(protocol) ? wxGetTranslation(kDescriptions[protocol]) : wxString();
}
