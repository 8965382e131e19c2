/*
 * Holds the sites in one process-wide collection: initializeSingletonInstance creates it once,
 * sharedSingleton returns it (null before that call or after releaseSingleton), and the
 * serialization hooks turn each site into a plist dictionary and back through TwGallerySerializer.
 * Site names are compared without regard to case.
 */
#include "TwGalleryArray.h"

#include "TwGallerySerializer.h"
#include "TwNotifications.h"

#include <memory>

namespace {
std::unique_ptr<TwGalleryArray> g_shared;
}  // namespace

void TwGalleryArray::initializeSingletonInstance() {
    if (!g_shared) g_shared = std::make_unique<TwGalleryArray>();
}

TwGalleryArray* TwGalleryArray::sharedSingleton() { return g_shared.get(); }

void TwGalleryArray::releaseSingleton() { g_shared.reset(); }

TwGalleryArray::TwGalleryArray() : TwManagedArray<TwGallery>(TW_GALLERY_ARRAY_CHANGE_NOTIFICATION) {}

std::optional<TwPlistValue> TwGalleryArray::newSerializedObject(const TwGallery& site) const {
    return TwGallerySerializer::newDictionaryFromTwGallery(site);
}

// A site whose name matches one loaded earlier gets the first free number: "Trip" becomes "Trip
// 2", or "Trip 3" when "Trip 2" exists. The renamed site keeps neither the output folder nor the
// saved state.
TwGalleryArray::Object TwGalleryArray::newDeSerializeObject(const TwPlistValue& dictionary) const {
    auto site = std::make_shared<TwGallery>();
    site->gallerySettings().favIcon.reset();
    TwGallerySerializer::setTwGalleryFromDictionary(dictionary, *site);
    // The sites loaded so far are already in the collection.
    if (galleryNameExists(site->galleryName())) {
        const wxString base = site->galleryName();
        int number = 2;
        while (galleryNameExists(wxString::Format("%s %d", base, number))) ++number;
        site->setGalleryName(wxString::Format("%s %d", base, number));
        site->gallerySettings().outputDir.clear();
        site->gallerySettings().saveInfo = TwPlistValue::dictionary();
    }
    return site;
}

bool TwGalleryArray::galleryNameExists(const wxString& name) const { return getGalleryByName(name) != nullptr; }

TwGalleryArray::Object TwGalleryArray::getGalleryByName(const wxString& name) const {
    for (const Object& site : m_objects) {
        if (site->galleryName().CmpNoCase(name) == 0) return site;
    }
    return nullptr;
}

// Removes each name from every site, then saves the collection. The result and the error are the
// save's.
bool TwGalleryArray::deleteImagesFromAllGalleries(const std::vector<wxString>& names, std::string* error) {
    for (const Object& site : m_objects) {
        for (const wxString& name : names) site->removeImage(name);
    }
    return saveXMLFile(error);
}
