// The effect preset store: a class-level, process-wide map from preset name
// to settings dictionary (TwImageSerializer.h), in the order of the preset
// file. Start-up loads the shipped "defaulteffects.xml"; each change posts
// "EFFECT_DICTIONARY_CHANGE_NOTIFICATION" (soon) with the store as object.
// Every operation is safe from any thread; lookups hand out copies.
//
// A preset file that is missing or not a property list gives an empty
// store; entries that are not dictionaries are skipped; an entry's
// "effectname" is always its key.
#pragma once

#include "TwPlist.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class TwEffectDictionary {
public:
    TwEffectDictionary() = delete;

    static void initializeDictionary();
    static void destroyDictionary();
    static TwPlistValue getDictionary();

    // A file of the shipped resources folder, by name ("defaulteffects.xml").
    // False (and an empty store) when it is missing or unreadable; the change
    // notification is posted either way.
    static bool loadFromMainBundle(const std::string& resourceName);
    static bool loadFromFile(const std::filesystem::path& path);
    static TwWriteResult saveToFile(const std::filesystem::path& path);

    // Stored under its "effectname", replacing a preset of that name. False
    // for a value that is not a dictionary or has no name.
    static bool addToDictionary(const TwPlistValue& settings);
    static void removeFromDictionary(const std::string& name);

    static std::vector<std::string> getArrayOfEffectNames();
    static std::optional<TwPlistValue> getDictionaryByTitle(const std::string& name);

    static void postChangeNotification();
};
