// The publishing flow without sheets: the binding of a site to a hosting
// account and post location, the generation of the site on a worker thread
// (the main thread keeps delivering its progress), and the upload through
// the upload window. The application window and folioset-cli drive it.
#pragma once

#include "TwSiteGenerator.h"

#include <wx/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TwSite;
class TwHostingAccount;
class TwPostLocation;

namespace TwPublishFlow {

// The account the site is bound to, when that account has the site's post
// location and a password that could be read; none otherwise.
std::shared_ptr<TwHostingAccount> boundAccount(const TwSite& site);
// Binds the site to the account's post location (by its number).
void bind(TwSite& site, const TwHostingAccount& account, const TwPostLocation& location);
// Another site of the sites store bound to that account's post location:
// published there, its pages would be replaced. None when there is none.
std::shared_ptr<TwSite> siteBoundTo(const wxString& user, long postLocation, const TwSite& except);
// "'Morning Light' is published there. Replace it with 'Summer'?"
wxString replaceQuestion(const TwSite& published, const TwSite& site);
// The published site that gives way: it no longer publishes to the
// address, so publishing it again asks where.
void unbind(TwSite& site);

// The generator's records of the site's photos, in order; the names the
// library does not have go into missing.
std::vector<TwSitePhotoRef> photoRecords(const TwSite& site, std::vector<wxString>* missing = nullptr);
// Fills the site's TwimagesArray with its photos from the library, in the
// site's order; returns the names the library does not have. Main thread.
std::vector<wxString> resolvePhotos(TwSite& site);

struct Generation {
    TwSiteGenerationResult result;
    std::vector<wxString> missingPhotos;  // names the library does not have
    std::string saveError;                // why sites.xml could not be saved; empty when it was
};

// Generates the site into its output folder on a worker thread while the
// calling (main) thread delivers notifications; onStatus receives each
// "TW_SAVED_FILE_NOTIFICATION" text. The record of saved files becomes the
// site's saveInfo and the sites store is saved. Setting *interrupt cancels.
Generation generate(TwSite& site, const std::function<void(const wxString&)>& onStatus,
                    const std::atomic<bool>* interrupt = nullptr);

}  // namespace TwPublishFlow
