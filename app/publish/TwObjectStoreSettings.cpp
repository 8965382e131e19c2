#include "TwObjectStoreSettings.h"

#include "TwPasswordStore.h"
#include "TwServerLogins.h"

#include <wx/intl.h>

void TwObjectStoreSettings::load(const wxString& publishTo) {
    const auto parsed = TwObjectStoreAddress::parse(publishTo);
    // An address that doesn't parse leaves every field as it was.
    if (!parsed) return;
    address = parsed->url();
    const auto login = m_logins.find(*parsed);
    // With no login known for this bucket, only the address is filled; the other fields and the
    // remembered-secret flag keep their values.
    if (!login) return;
    endpoint = login->address.endpoint;
    region = login->address.region;
    accessKeyId = login->accessKeyId;
    webAddress = login->webAddress;
    makePublic = login->makePublic;
    // The secret itself never enters the form, only whether one exists, so the sheet can let the
    // user leave it empty.
    m_secretRemembered = !login->secret.empty();
}

wxString TwObjectStoreSettings::secretNote() const {
    return TwPasswordStore::usesKeyring()
               ? _("The secret access key is kept in the desktop keyring.")
               : _("No desktop keyring is running: the secret access key is kept, encrypted, in the data folder.");
}

bool TwObjectStoreSettings::check() {
    // Every error string is cleared first, so a field fixed since the last check shows no stale
    // message.
    addressError.clear();
    endpointError.clear();
    regionError.clear();
    accessKeyError.clear();
    webAddressError.clear();
    const wxString typed = address.Strip(wxString::both);
    wxString why;
    if (typed.empty()) addressError = _("Enter the bucket and folder your site goes to, as in s3://bucket/site/.");
    else if (!TwObjectStoreAddress::parse(typed, &why)) addressError = why;
    if (!TwObjectStoreAddress::normalEndpoint(endpoint, &why)) endpointError = why;
    const wxString regionText = region.Strip(wxString::both);
    // An empty region is allowed only when an endpoint is given. A non-empty region must have
    // region syntax either way.
    if (regionText.empty() && endpoint.Strip(wxString::both).empty())
        regionError = _("Amazon S3 needs the bucket's region, as in eu-central-1.");
    else if (!regionText.empty() && !TwObjectStoreAddress::isRegion(regionText))
        regionError = _("A region is written in lower-case letters, digits and hyphens, as in eu-central-1.");
    if (accessKeyId.Strip(wxString::both).empty()) accessKeyError = _("Enter the access key ID.");
    const wxString web = webAddress.Strip(wxString::both);
    if (!web.empty() && !TwServerLogins::isWebAddress(web))
        webAddressError = _("A web address starts with http:// or https://.");
    return addressError.empty() && endpointError.empty() && regionError.empty() && accessKeyError.empty() &&
           webAddressError.empty();
}

std::optional<wxString> TwObjectStoreSettings::remember(wxString* error) {
    error->clear();
    if (!check()) return std::nullopt;
    TwObjectStoreLogin login;
    // Dereferencing is sound because check() above returned false for an address or endpoint that
    // fails to parse.
    login.address = *TwObjectStoreAddress::parse(address.Strip(wxString::both));
    login.address.endpoint = *TwObjectStoreAddress::normalEndpoint(endpoint);
    const wxString regionText = region.Strip(wxString::both);
    // Example: a region left blank with a custom endpoint is stored as us-east-1.
    login.address.region = regionText.empty() ? wxString("us-east-1") : regionText;
    // Storage of one's own takes the bucket in the path; Amazon in the host name.
    login.address.pathStyle = !login.address.endpoint.empty();
    login.accessKeyId = accessKeyId.Strip(wxString::both);
    login.webAddress = webAddress.Strip(wxString::both);
    login.makePublic = makePublic;
    login.secret = secret;
    if (login.secret.empty()) {
        // Left empty: the secret remembered for this bucket and key.
        const auto known = m_logins.find(login.address);
        // The remembered secret is reused only when this bucket has one stored under the same
        // access key ID. Changing the key ID demands a new secret.
        if (!known || known->secret.empty() || known->accessKeyId != login.accessKeyId) {
            *error = _("Please enter the secret access key.");
            return std::nullopt;
        }
        login.secret = known->secret;
    }
    if (!m_logins.remember(login, error)) return std::nullopt;
    // After storing, the typed secret is dropped from the form and the flag is set, so the form
    // now treats the secret as remembered.
    secret.clear();
    m_secretRemembered = true;
    return login.address.url();
}
