/*
 * Keeps the shared collection in a file-local unique_ptr and supplies the per-site serialisation
 * hooks of TwManagedArray. Loading renames a site whose name clashes, in any case, with one
 * already loaded. It also clears that site's outputDir and saveInfo, so the renamed copy claims
 * neither the other site's folder nor its files.
 */
#include "TwSiteCollection.h"

#include "TwNotifications.h"
#include "TwSiteSerializer.h"

#include <memory>

namespace {
std::unique_ptr<TwSiteCollection> g_shared;
}  // namespace

void TwSiteCollection::initializeSingletonInstance() {
    if (!g_shared) g_shared = std::make_unique<TwSiteCollection>();
}

TwSiteCollection* TwSiteCollection::sharedSingleton() { return g_shared.get(); }

void TwSiteCollection::releaseSingleton() { g_shared.reset(); }

TwSiteCollection::TwSiteCollection() : TwManagedArray<TwSite>(TW_GALLERY_ARRAY_CHANGE_NOTIFICATION) {}

std::optional<TwPlistValue> TwSiteCollection::newSerializedObject(const TwSite& site) const {
    return TwSiteSerializer::newDictionaryFromSite(site);
}

TwSiteCollection::Object TwSiteCollection::newDeSerializeObject(const TwPlistValue& dictionary) const {
    auto site = std::make_shared<TwSite>();
    // The icon is reset before reading, so a dictionary without one leaves the site with no icon
    // rather than the default.
    site->settings().favIcon.reset();
    TwSiteSerializer::setSiteFromDictionary(dictionary, *site);
    // The sites loaded so far are already in the collection.
    if (siteNameExists(site->name())) {
        const wxString base = site->name();
        int number = 2;
        while (siteNameExists(wxString::Format("%s %d", base, number))) ++number;
        site->setName(wxString::Format("%s %d", base, number));
        site->settings().outputDir.clear();
        site->settings().saveInfo = TwPlistValue::dictionary();
    }
    return site;
}

bool TwSiteCollection::siteNameExists(const wxString& name) const { return getSiteByName(name) != nullptr; }

TwSiteCollection::Object TwSiteCollection::getSiteByName(const wxString& name) const {
    for (const Object& site : m_objects) {
        if (site->name().CmpNoCase(name) == 0) return site;
    }
    return nullptr;
}

bool TwSiteCollection::deleteImagesFromAllSites(const std::vector<wxString>& names, std::string* error) {
    for (const Object& site : m_objects) {
        for (const wxString& name : names) site->removeImage(name);
    }
    return saveXMLFile(error);
}
