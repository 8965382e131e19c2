// The per-site dictionary of sites.xml: every key, how it is written and
// how it is read back. Reading is lenient: a value that is absent or of the
// wrong kind leaves the field as it is (the default, for a new site), and
// numbers are clamped to what the generator can use.
#pragma once

#include "TwPlist.h"
#include "TwSite.h"

#include <filesystem>
#include <optional>
#include <string>

class TwSiteSerializer {
public:
    static TwPlistValue newDictionaryFromSite(const TwSite& site);
    // Applies the dictionary's keys to an existing site; nothing when the
    // value is not a dictionary.
    static void setSiteFromDictionary(const TwPlistValue& dictionary, TwSite& site);

    // What a stored key holds, for changing one value by its key.
    enum class KeyKind {
        Unknown,     // not a key of the site dictionary
        Structured,  // data, lists or dictionaries: not set from text
        Name,        // "galleryName": changed by renaming the site
        Value,       // a text, number, flag or colour
    };
    static KeyKind kindOfKey(const std::string& key);
    // Sets one Value key from text with the reading rules of the store.
    // False for any other key.
    static bool setValueForKey(TwSite& site, const std::string& key, const wxString& text);
    // A Value key's text as the user types it: the text to store, or none
    // when it does not fit the key's type (yes/no, a number, a colour, a
    // choice from a list), with the accepted form for the message.
    struct ValueCheck {
        std::optional<wxString> stored;
        std::string acceptedForm;
    };
    static ValueCheck checkValueForKey(const std::string& key, const wxString& text);
    // The stored text of a Value key (as written to the file).
    static std::optional<wxString> valueForKey(const TwSite& site, const std::string& key);
};
