/*
 * Keeps one process-wide preset dictionary behind a mutex, both held as function-local statics
 * created on first use. Loading replaces the whole dictionary with the valid entries of a
 * property-list file. Adding and removing edit it in place, and reads take the lock and return
 * copies. Every change releases the lock before calling postChangeNotification, which posts with
 * the store's address as the object.
 */
#include "TwEffectDictionary.h"

#include "TwImagingLog.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwResources.h"

#include <mutex>

namespace {

std::mutex& storeLock() {
    static std::mutex lock;
    return lock;
}

// Guarded by storeLock().
TwPlistValue& store() {
    static TwPlistValue presets = TwPlistValue::dictionary();
    return presets;
}

// The valid presets of a preset file's root dictionary.
TwPlistValue validPresets(const TwPlistValue& root) {
    TwPlistValue presets = TwPlistValue::dictionary();
    for (const auto& [name, settings] : root.entries()) {
        // Entries with an empty key or a non-dictionary value are dropped. For a kept entry the
        // key overwrites any "effectname" inside it, so an entry "Warm" holding effectname "Cold"
        // is stored as "Warm" with effectname "Warm".
        if (name.empty() || !settings.isDictionary()) continue;
        TwPlistValue preset = settings;
        preset.set("effectname", TwPlistValue::string(name));
        presets.set(name, std::move(preset));
    }
    return presets;
}

void replaceStore(TwPlistValue presets) {
    const std::lock_guard guard(storeLock());
    store() = std::move(presets);
}

}  // namespace

// Initialising and destroying both just clear the store, and neither posts a notification.
void TwEffectDictionary::initializeDictionary() { replaceStore(TwPlistValue::dictionary()); }

void TwEffectDictionary::destroyDictionary() { replaceStore(TwPlistValue::dictionary()); }

TwPlistValue TwEffectDictionary::getDictionary() {
    const std::lock_guard guard(storeLock());
    return store();
}

bool TwEffectDictionary::loadFromMainBundle(const std::string& resourceName) {
    return loadFromFile(TwResources::path(resourceName));
}

bool TwEffectDictionary::loadFromFile(const std::filesystem::path& path) {
    std::string error;
    const auto root = TwPlistReadFile(path, &error);
    const bool loaded = root && root->isDictionary();
    // On failure the store is still replaced by an empty dictionary and the notification is still
    // posted. The logged reason is the reader's error when nothing was read, or "not a dictionary"
    // when the root has another type.
    if (!loaded) TwLogImagingFailure("cannot load the effect presets", root ? path.string() + ": not a dictionary" : error);
    replaceStore(loaded ? validPresets(*root) : TwPlistValue::dictionary());
    postChangeNotification();
    return loaded;
}

TwWriteResult TwEffectDictionary::saveToFile(const std::filesystem::path& path) {
    return TwPlistWriteFile(path, getDictionary());
}

bool TwEffectDictionary::addToDictionary(const TwPlistValue& settings) {
    if (!settings.isDictionary()) return false;
    const std::string name = settings.get("effectname").asString();
    if (name.empty()) return false;
    {
        const std::lock_guard guard(storeLock());
        store().set(name, settings);
    }
    // Posted after the lock's scope has ended, so the lock is not held during the post.
    postChangeNotification();
    return true;
}

void TwEffectDictionary::removeFromDictionary(const std::string& name) {
    {
        const std::lock_guard guard(storeLock());
        store().remove(name);
    }
    postChangeNotification();
}

std::vector<std::string> TwEffectDictionary::getArrayOfEffectNames() {
    const std::lock_guard guard(storeLock());
    std::vector<std::string> names;
    for (const auto& entry : store().entries()) names.push_back(entry.first);
    return names;
}

std::optional<TwPlistValue> TwEffectDictionary::getDictionaryByTitle(const std::string& name) {
    const std::lock_guard guard(storeLock());
    const TwPlistValue* preset = store().find(name);
    if (!preset) return std::nullopt;
    return *preset;
}

void TwEffectDictionary::postChangeNotification() {
    TwNotificationCenter::defaultCenter().postObject(TW_EFFECT_DICTIONARY_CHANGE_NOTIFICATION, &store(),
                                                     TwDelivery::Soon);
}
