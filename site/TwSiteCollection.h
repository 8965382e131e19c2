// The process-wide collection of all sites, in the user's order, stored in
// sites.xml. Every change of the collection is announced with
// TW_GALLERY_ARRAY_CHANGE_NOTIFICATION. Main thread only.
#pragma once

#include "TwManagedArray.h"
#include "TwSite.h"

#include <string>
#include <vector>

class TwSiteCollection : public TwManagedArray<TwSite> {
public:
    static constexpr const char* kSaveFileName = "sites.xml";

    // Creates the shared collection once; later calls do nothing.
    static void initializeSingletonInstance();
    static TwSiteCollection* sharedSingleton();  // null before initialisation
    // Drops the shared collection (unsaved changes are lost); the next
    // initializeSingletonInstance() makes a new one.
    static void releaseSingleton();

    TwSiteCollection();

    std::optional<TwPlistValue> newSerializedObject(const TwSite& site) const override;
    // A new site with the defaults, then the dictionary's values. A stored
    // site keeps the icon it was saved with (none when the user removed it);
    // a name that another loaded site already has (in any case) gets a
    // number, so that no two sites share a folder.
    Object newDeSerializeObject(const TwPlistValue& dictionary) const override;

    // Without regard to case.
    bool siteNameExists(const wxString& name) const;
    Object getSiteByName(const wxString& name) const;

    // Removes the photos from every site, then saves (false when the save
    // failed; the sites in memory keep the change).
    [[nodiscard]] bool deleteImagesFromAllSites(const std::vector<wxString>& names, std::string* error = nullptr);
};
