/*
 * Binds sites to hosting accounts and post locations, resolves a site's photos from the image
 * library, and generates the site. generate resolves the photos and listens for saved-file
 * notifications. It then runs the generator on a worker thread while the calling thread keeps its
 * main loop turning. Afterwards it stores the generator's record of saved files in the site's
 * settings, clears the photo array and saves the sites store.
 */
#include "TwPublishFlow.h"

#include "TwAppSettings.h"
#include "TwHostingAccountCollection.h"
#include "TwImageLibrary.h"
#include "TwMainLoop.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwSiteCollection.h"

#include <wx/intl.h>

#include <algorithm>
#include <thread>

namespace TwPublishFlow {

std::shared_ptr<TwHostingAccount> boundAccount(const TwSite& site) {
    TwHostingAccountCollection* accounts = TwHostingAccountCollection::sharedInstance();
    if (!accounts || site.skybinUserName().empty()) return nullptr;
    auto account = accounts->getAccountByEmail(site.skybinUserName());
    // The post location is looked up by the site's slug written as a decimal number, the same
    // number bind stores from the location's uid.
    if (!account || !account->hasPostLocation(wxString::Format("%d", site.slug()))) return nullptr;
    // A stored password that cannot be read makes the site count as unbound,
    // so that the password is asked for again instead of a login failing.
    if (account->needsPassword()) return nullptr;
    return account;
}

void bind(TwSite& site, const TwHostingAccount& account, const TwPostLocation& location) {
    long number = 0;
    // The uid text is read as a long and narrowed to int for the slug.
    location.uid.ToLong(&number);
    site.setSlug(static_cast<int>(number));
    if (!location.url.empty()) site.setSkybinURLSlug(location.url);
    site.setSkybinUserName(account.username);
}

std::shared_ptr<TwSite> siteBoundTo(const wxString& user, long postLocation, const TwSite& except) {
    const TwSiteCollection* sites = TwSiteCollection::sharedSingleton();
    if (!sites || user.empty()) return nullptr;
    for (long i = 0; i < static_cast<long>(sites->count()); ++i) {
        auto site = sites->getObjectByIndex(i);
        // A site counts only when it is neither the same object nor of the same name, has an empty
        // publishTo, and has the same user and slug.
        if (site && site.get() != &except && site->name() != except.name() && site->publishTo().empty() &&
            site->skybinUserName() == user && site->slug() == postLocation)
            return site;
    }
    return nullptr;
}

wxString replaceQuestion(const TwSite& published, const TwSite& site) {
    return wxString::Format(_("'%s' is published there. Replace it with '%s'?"), published.name(), site.name());
}

void unbind(TwSite& site) {
    site.setSkybinUserName("");
    site.setSkybinURLSlug("");
}

std::vector<TwSitePhotoRef> photoRecords(const TwSite& site, std::vector<wxString>* missing) {
    std::vector<TwSitePhotoRef> records;
    // There is one library lookup for all names, and each name then picks its record from the
    // result. The records follow the site's order, and a name listed twice yields two records.
    const std::vector<TwImageLibraryRef> found = TwImageLibrary::sharedInstance().getArrayOfImagesByFileName(site.images());
    for (const wxString& name : site.images()) {
        const auto ref = std::find_if(found.begin(), found.end(), [&name](const auto& r) { return r.fileName == name; });
        if (ref == found.end()) {
            if (missing) missing->push_back(name);
            continue;
        }
        records.push_back({ref->fileName, ref->fullSizePath, ref->thumbnailPath, ref->metadata});
    }
    return records;
}

std::vector<wxString> resolvePhotos(TwSite& site) {
    std::vector<wxString> missing;
    site.TwimagesArray = photoRecords(site, &missing);
    return missing;
}

Generation generate(TwSite& site, const std::function<void(const wxString&)>& onStatus,
                    const std::atomic<bool>* interrupt) {
    Generation generation;
    generation.missingPhotos = resolvePhotos(site);

    TwNotificationCenter& center = TwNotificationCenter::defaultCenter();
    const int owner = 0;
    // The observer is keyed by the address of a local, unique to this call; it is removed before
    // onStatus, captured by reference, goes out of scope.
    center.addObserver(&owner, TW_SAVED_FILE_NOTIFICATION, [&onStatus](const TwNotification& n) {
        if (onStatus) onStatus(n.text);
    });
    TwSiteGenerator exporter(site, site.TwimagesArray);
    exporter.setScriptLibraryURL(TwAppSettings::sharedInstance()->get(TwAppSettings::kScriptLibraryURL));
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        generation.result = exporter.generate();
        finished = true;
    });
    bool cancelSent = false;
    // The calling thread runs its main loop so the generator's notifications are delivered. An
    // interrupt sends cancel once, and the loop still waits for the worker to report it finished.
    TwRunMainLoopUntil(
        [&] {
            if (interrupt && interrupt->load() && !cancelSent) {
                exporter.cancel();
                cancelSent = true;
            }
            return finished.load();
        },
        std::chrono::hours(24));
    worker.join();
    // Notifications posted near the end may still be queued; up to two more seconds lets them
    // reach onStatus before the observer is removed.
    TwRunMainLoopUntil([&center] { return center.pendingCount() == 0; }, std::chrono::seconds(2));
    center.removeObserver(&owner);
    site.settings().saveInfo = exporter.savedFiles();
    site.TwimagesArray.clear();
    if (TwSiteCollection* sites = TwSiteCollection::sharedSingleton()) sites->saveXMLFile(&generation.saveError);
    return generation;
}

}  // namespace TwPublishFlow
