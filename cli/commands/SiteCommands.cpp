// sites, site new, site rename, site delete, site set, site photos, site
// remove: the site list as the main window keeps it, with its rules and
// messages for names.
#include "CliCommand.h"
#include "SiteFromAlbum.h"
#include "TwEffectDictionary.h"
#include "TwText.h"

#include "TwObjectStoreAddress.h"
#include "TwServerAddress.h"
#include "TwSiteCollection.h"
#include "TwSiteNames.h"
#include "TwSiteSerializer.h"
#include "TwSiteStore.h"
#include "TwThemeApplication.h"
#include "TwThemeDictionary.h"

#include <algorithm>
#include <ostream>

namespace {

// Command-line arguments are taken as UTF-8.
wxString fromArg(const std::string& arg) { return wxString::FromUTF8(arg); }

// An unreadable sites.xml is reported by the store's log (with where its
// copy is kept) and the command goes on with the sites it could read.
TwSiteCollection& loadSites() {
    // Loads themes and sites into the shared collection. Every command in this file works on that
    // singleton.
    TwLoadThemesAndSites();
    return *TwSiteCollection::sharedSingleton();
}

// Writes the whole collection. On failure it reports the error and returns false, so callers
// return kFailed.
bool save(cli::Context& context, const TwSiteCollection& sites) {
    std::string error;
    if (sites.saveXMLFile(&error)) return true;
    context.err << "folioset-cli: cannot save the sites: " << error << "\n";
    return false;
}

int usage(cli::Context& context, const char* text) {
    context.err << "usage: folioset-cli " << text << "\n";
    return cli::kUsage;
}

// Looks a site up by the exact name given. A miss is reported here and returns an empty object for
// the caller to test.
TwSiteCollection::Object findSite(cli::Context& context, const TwSiteCollection& sites, const std::string& name) {
    TwSiteCollection::Object site = sites.getSiteByName(fromArg(name));
    if (!site) context.err << "folioset-cli: there is no site named \"" << name << "\"\n";
    return site;
}

// Prints the title and message that TwCheckSiteName produced for a refused name, so the text
// matches the name rules' own wording.
int refuse(cli::Context& context, const TwSiteNameCheck& check) {
    context.err << "folioset-cli: " << TwUtf8(check.title) << " " << TwUtf8(check.message) << "\n";
    return cli::kFailed;
}

// Prints one tab-separated line per site: name, photo count, theme and effect, with "no effect"
// when the effect is empty.
int runSites(cli::Context& context) {
    if (!context.args.empty()) return usage(context, "sites");
    const TwSiteCollection& sites = loadSites();
    for (const TwSiteCollection::Object& site : sites.objects()) {
        const TwSiteSettings& settings = site->settings();
        context.out << TwUtf8(site->name()) << "\t" << site->numImages() << " photos\t"
                    << TwUtf8(settings.themeName) << "\t"
                    << (settings.imageEffect.empty() ? std::string("no effect") : TwUtf8(settings.imageEffect)) << "\n";
    }
    return cli::kOk;
}

// With --from-album the work goes to runSiteNewFromAlbum. Otherwise the name is checked against
// the existing sites, and the checked name, not the raw argument, is given to the new site.
int runSiteNew(cli::Context& context) {
    std::string album;
    const bool fromAlbum = cli::takeOption(context.args, "--from-album", album);
    // The option is removed first, so exactly one argument, the name, must remain. An empty
    // --from-album value is a usage error.
    if (context.args.size() != 1 || (fromAlbum && album.empty()))
        return usage(context, "site new NAME [--from-album SOURCE/ALBUM]");
    if (fromAlbum) return cli::runSiteNewFromAlbum(context, context.args[0], album);
    TwSiteCollection& sites = loadSites();
    const TwSiteNameCheck check = TwCheckSiteName(fromArg(context.args[0]), sites);
    if (!check) return refuse(context, check);
    sites.addObject(std::make_shared<TwSite>(check.name));
    if (!save(context, sites)) return cli::kFailed;
    context.out << "created site \"" << TwUtf8(check.name) << "\"\n";
    return cli::kOk;
}

// Checks the new name, renames the site and its folder, then saves. If the save fails, the site is
// renamed back so that the folder and the stored list still agree.
int runSiteRename(cli::Context& context) {
    if (context.args.size() != 2) return usage(context, "site rename OLD NEW");
    TwSiteCollection& sites = loadSites();
    const TwSiteCollection::Object site = findSite(context, sites, context.args[0]);
    if (!site) return cli::kFailed;
    // The new name is checked just as a new site's name is, against all existing sites.
    const TwSiteNameCheck check = TwCheckSiteName(fromArg(context.args[1]), sites);
    if (!check) return refuse(context, check);
    const wxString oldName = site->name();
    if (!site->renameSite(check.name)) {
        context.err << "folioset-cli: the folder of \"" << TwUtf8(oldName) << "\" cannot be moved to \""
                    << TwUtf8(check.name) << "\"; the site keeps its name\n";
        return cli::kFailed;
    }
    if (!save(context, sites)) {
        site->renameSite(oldName);  // folder back where the stored list expects it
        return cli::kFailed;
    }
    context.out << "renamed site \"" << TwUtf8(oldName) << "\" to \"" << TwUtf8(check.name) << "\"\n";
    return cli::kOk;
}

// A folder that cannot be removed is only reported. The command still returns kOk, since the site
// is already gone from the saved list.
int runSiteDelete(cli::Context& context) {
    if (context.args.size() != 1) return usage(context, "site delete NAME");
    TwSiteCollection& sites = loadSites();
    const TwSiteCollection::Object site = findSite(context, sites, context.args[0]);
    if (!site) return cli::kFailed;
    sites.removeObject(site.get());
    if (!save(context, sites)) return cli::kFailed;
    // The folder goes once the site is gone from the stored list.
    if (!site->deleteSiteFolder())
        context.err << "folioset-cli: the folder of \"" << TwUtf8(site->name()) << "\" could not be removed\n";
    context.out << "deleted site \"" << TwUtf8(site->name()) << "\"\n";
    return cli::kOk;
}

// A misspelt effect would silently mean none, so only a preset's name is taken.
bool isEffectPreset(const wxString& name) {
    // Loads the preset file before asking for the names. The name must match a preset's name
    // exactly.
    TwEffectDictionary::loadFromMainBundle("defaulteffects.xml");
    const std::vector<std::string> names = TwEffectDictionary::getArrayOfEffectNames();
    return std::find(names.begin(), names.end(), std::string(name.utf8_str())) != names.end();
}

// Changes one stored setting. The key is classified before the sites are loaded, and only plain
// value keys get through. The value is then checked for that key, publishTo is normalised to a
// canonical address, imageEffect must name a preset, and a changed themeName also applies that
// theme before saving.
int runSiteSet(cli::Context& context) {
    if (context.args.size() != 3) return usage(context, "site set NAME KEY VALUE");
    const std::string& key = context.args[1];
    switch (TwSiteSerializer::kindOfKey(key)) {
        case TwSiteSerializer::KeyKind::Unknown:
            context.err << "folioset-cli: \"" << key << "\" is not a site setting\n";
            return cli::kUsage;
        case TwSiteSerializer::KeyKind::Structured:
            context.err << "folioset-cli: \"" << key << "\" holds data or a list and cannot be set from text\n";
            return cli::kUsage;
        case TwSiteSerializer::KeyKind::Name:
            context.err << "folioset-cli: use \"site rename\" to change a site's name\n";
            return cli::kUsage;
        case TwSiteSerializer::KeyKind::Value:
            break;
    }
    TwSiteCollection& sites = loadSites();
    const TwSiteCollection::Object site = findSite(context, sites, context.args[0]);
    if (!site) return cli::kFailed;
    const TwSiteSerializer::ValueCheck value = TwSiteSerializer::checkValueForKey(key, fromArg(context.args[2]));
    // checkValueForKey gives no stored value when the text does not fit the key. The message then
    // shows the form the key accepts.
    if (!value.stored) {
        context.err << "folioset-cli: \"" << context.args[2] << "\" does not fit " << key << "; it takes "
                    << value.acceptedForm << "\n";
        return cli::kUsage;
    }
    wxString stored = *value.stored;
    // publishTo is trimmed on both sides, so a value of only spaces becomes empty and passes the
    // address checks below unchanged.
    if (key == "publishTo") stored.Trim(true).Trim(false);
    if (key == "publishTo" && TwObjectStoreAddress::isObjectStoreUrl(stored)) {
        wxString why;
        const auto address = TwObjectStoreAddress::parse(stored, &why);
        if (!address) {
            context.err << "folioset-cli: \"" << context.args[2] << "\" is not an s3:// address: " << TwUtf8(why)
                        << "\n";
            return cli::kUsage;
        }
        stored = address->url();
    } else if (key == "publishTo" && !stored.empty()) {
        wxString why;
        const auto address = TwServerAddress::parse(stored, &why);
        if (!address) {
            context.err << "folioset-cli: \"" << context.args[2] << "\" is not a server address: " << TwUtf8(why)
                        << " (an empty text publishes to the hosting service again)\n";
            return cli::kUsage;
        }
        stored = address->url();
    }
    if (key == "imageEffect" && !stored.empty() && !isEffectPreset(stored)) {
        context.err << "folioset-cli: there is no effect named \"" << context.args[2]
                    << "\" (see folioset-cli effects; an empty text means none)\n";
        return cli::kUsage;
    }
    // The value is set before the theme lookup because the lookup reads the new themeName back
    // from the site's settings.
    TwSiteSerializer::setValueForKey(*site, key, stored);
    if (key == "themeName")  // a new theme brings its thumbnail geometry, icon, fonts and colours
        if (const auto theme = TwThemeDictionary::getDictionaryByTitle(site->settings().themeName))
            TwApplyTheme(site->settings(), *theme);
    if (!save(context, sites)) return cli::kFailed;
    // Prints the value read back through valueForKey, so the output shows the stored form, such as
    // a normalised address.
    context.out << TwUtf8(site->name()) << ": " << key << " = "
                << TwUtf8(TwSiteSerializer::valueForKey(*site, key).value_or(wxString())) << "\n";
    return cli::kOk;
}

// The stored names in the site's order, each with its caption (empty when none).
int runSitePhotos(cli::Context& context) {
    if (context.args.size() != 1) return usage(context, "site photos NAME");
    const TwSiteCollection& sites = loadSites();
    const TwSiteCollection::Object site = findSite(context, sites, context.args[0]);
    if (!site) return cli::kFailed;
    for (const wxString& name : site->images())
        context.out << TwUtf8(name) << "\t" << TwUtf8(site->getCaptionForImageName(name).value_or(wxString())) << "\n";
    return cli::kOk;
}

// As the main window removes photos: from the site's list only; the photos
// stay in the library. Every name is checked before anything changes.
int runSiteRemove(cli::Context& context) {
    // Needs at least the site name and one photo name.
    if (context.args.size() < 2) return usage(context, "site remove NAME PHOTO...");
    TwSiteCollection& sites = loadSites();
    const TwSiteCollection::Object site = findSite(context, sites, context.args[0]);
    if (!site) return cli::kFailed;
    const std::vector<std::string> photos(context.args.begin() + 1, context.args.end());
    for (const std::string& photo : photos) {
        // Photo names are compared exactly with the stored names, as site photos prints them.
        const std::vector<wxString>& images = site->images();
        if (std::find(images.begin(), images.end(), fromArg(photo)) == images.end()) {
            context.err << "folioset-cli: the site \"" << context.args[0] << "\" has no photo \"" << photo
                        << "\"; nothing was removed (see folioset-cli site photos " << context.args[0] << ")\n";
            return cli::kFailed;
        }
    }
    for (const std::string& photo : photos) site->removeImage(fromArg(photo));
    if (!save(context, sites)) return cli::kFailed;
    // Reports how many photos the site has left after the removal.
    context.out << TwUtf8(site->name()) << ": " << site->numImages() << " photos\n";
    return cli::kOk;
}

}  // namespace

FOLIOSET_CLI_COMMAND("sites", "", "list the sites: name, photo count, theme, effect", runSites);
FOLIOSET_CLI_COMMAND("site new", "NAME [--from-album SOURCE/ALBUM]",
                     "make a new site, empty or from the first 20 photos of a photo-source album", runSiteNew,
                     cli::Access::Changes);
FOLIOSET_CLI_COMMAND("site rename", "OLD NEW", "rename a site and move its folder", runSiteRename,
                     cli::Access::Changes);
FOLIOSET_CLI_COMMAND("site delete", "NAME", "delete a site and its generated folder", runSiteDelete,
                     cli::Access::Changes);
FOLIOSET_CLI_COMMAND("site photos", "NAME", "list a site's photos in order, with their captions", runSitePhotos);
FOLIOSET_CLI_COMMAND("site remove", "NAME PHOTO...", "remove photos from a site (they stay in the library)",
                     runSiteRemove, cli::Access::Changes);
FOLIOSET_CLI_COMMAND("site set", "NAME KEY VALUE", "change one site setting by its stored key", runSiteSet,
                     cli::Access::Changes);
