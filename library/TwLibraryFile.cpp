/*
 * Converts between library.xml's property-list form and a list of TwLibraryEntry records.
 * TwReadLibraryFile walks the numbered keys of "images" in numeric order, drops entries without a
 * usable name, and checks each optional field (effect, source size and digest, metadata) before
 * keeping it. TwLibraryFileContent writes the list back numbered from 1 and leaves out the fields
 * an entry does not have. The three metadata tables drive both directions, so a field listed in
 * one table is read and written under the same key.
 */
#include "TwLibraryFile.h"

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace {

// Reading and writing both use these keys, so renaming one means files written before are read
// without that field.
constexpr const char* kImagesKey = "images";
constexpr const char* kInfoKey = "library info";
constexpr const char* kFileNameKey = "fileName";
constexpr const char* kEffectKey = "effect";
constexpr const char* kSourceSizeKey = "sourceSize";
constexpr const char* kSourceMD5Key = "sourceMD5";
constexpr const char* kMetadataKey = "metadata";

// The metadata's texts and numbers by their stored keys; only the fields a
// photo has are written.
using MetadataText = std::string TwPhotoMetadata::*;
constexpr std::pair<const char*, MetadataText> kMetadataTexts[] = {
    {"title", &TwPhotoMetadata::title},
    {"description", &TwPhotoMetadata::description},
    {"dateTaken", &TwPhotoMetadata::dateTaken},
    {"cameraMake", &TwPhotoMetadata::cameraMake},
    {"cameraModel", &TwPhotoMetadata::cameraModel},
    {"lens", &TwPhotoMetadata::lens},
    {"exposureTime", &TwPhotoMetadata::exposureTime},
    {"creator", &TwPhotoMetadata::creator},
    {"copyright", &TwPhotoMetadata::copyright},
};
using MetadataReal = double TwPhotoMetadata::*;
constexpr std::pair<const char*, MetadataReal> kMetadataReals[] = {
    {"fNumber", &TwPhotoMetadata::fNumber},
    {"focalLength", &TwPhotoMetadata::focalLength},
};
using MetadataInteger = int TwPhotoMetadata::*;
constexpr std::pair<const char*, MetadataInteger> kMetadataIntegers[] = {
    {"iso", &TwPhotoMetadata::iso},
    {"rating", &TwPhotoMetadata::rating},
};

// Builds metadata from a stored dictionary and keeps a number only inside a plausible range;
// otherwise that field keeps TwPhotoMetadata's default.
TwPhotoMetadata metadataFrom(const TwPlistValue& stored) {
    TwPhotoMetadata metadata;
    for (const auto& [key, field] : kMetadataTexts) metadata.*field = stored.get(key).asString();
    for (const auto& [key, field] : kMetadataReals) {
        const std::optional<double> value = stored.get(key).asDouble();
        // Reals are kept only strictly between 0 and 1e6, so a stored fNumber of 0 or -2.8 is
        // ignored.
        if (value && *value > 0 && *value < 1e6) metadata.*field = *value;
    }
    for (const auto& [key, field] : kMetadataIntegers) {
        const std::optional<std::int64_t> value = stored.get(key).asInteger();
        // Integers from -1 up to 9,999,999 are kept, and the upper bound also keeps the narrowing
        // to int from losing digits.
        if (value && *value >= -1 && *value < 10'000'000) metadata.*field = static_cast<int>(*value);
    }
    return metadata;
}

// The reverse of metadataFrom: empty texts, reals not above 0 and zero integers are left out, so a
// photo without metadata writes an empty dictionary.
TwPlistValue storedMetadata(const TwPhotoMetadata& metadata) {
    TwPlistValue stored = TwPlistValue::dictionary();
    for (const auto& [key, field] : kMetadataTexts) {
        if (!(metadata.*field).empty()) stored.set(key, TwPlistValue::string(metadata.*field));
    }
    for (const auto& [key, field] : kMetadataReals) {
        if (metadata.*field > 0) stored.set(key, TwPlistValue::real(metadata.*field));
    }
    for (const auto& [key, field] : kMetadataIntegers) {
        if (metadata.*field != 0) stored.set(key, TwPlistValue::integer(metadata.*field));
    }
    return stored;
}

// "1", "2", ... as written by the library; anything else is not an entry.
bool positionOf(const std::string& key, std::uint64_t& position) {
    // At most 18 digits, so the value stays below 10^18 and cannot overflow uint64. A key with a
    // sign, a space or a letter is not an entry, and "007" reads as 7.
    if (key.empty() || key.size() > 18) return false;
    position = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') return false;
        position = position * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

}  // namespace

// Rejects names that would not name a file inside a library folder once joined to it: empty, ".",
// "..", or holding '/' or NUL. For example, "../x" fails on its slash.
bool TwIsUsableLibraryName(const wxString& name) {
    const std::string utf8 = name.utf8_string();
    if (utf8.empty() || utf8 == "." || utf8 == "..") return false;
    return utf8.find('/') == std::string::npos && utf8.find('\0') == std::string::npos;
}

TwLibraryFileRead TwReadLibraryFile(const std::filesystem::path& path) {
    TwLibraryFileRead result;
    std::error_code ec;
    // Uses symlink_status, so a link whose target is gone still counts as existing; the read then
    // fails and readable stays false.
    result.exists = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (!result.exists) return result;
    std::string error;
    const auto root = TwPlistReadFile(path, &error);
    // A file that parses but is not a dictionary gets its own message; a parse failure passes on
    // the reader's error text.
    if (!root || !root->isDictionary()) {
        result.problem = root ? "\"" + path.string() + "\" does not hold a dictionary" : error;
        return result;
    }
    result.readable = true;
    const TwPlistValue* images = root->find(kImagesKey);
    // Without both top-level keys the file is taken as readable with no entries, and no problem is
    // reported.
    if (!images || !images->isDictionary() || !root->find(kInfoKey)) return result;

    std::vector<std::pair<std::uint64_t, const TwPlistValue*>> numbered;
    for (const auto& [key, value] : images->entries()) {
        std::uint64_t position = 0;
        if (positionOf(key, position)) numbered.emplace_back(position, &value);
    }
    // The sort is stable, so two keys with the same number ("1" and "01") keep the order entries()
    // gave them, and both are loaded.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    int dropped = 0;
    for (const auto& [position, value] : numbered) {
        TwLibraryEntry entry;
        // An entry that is not a dictionary leaves fileName empty and is then counted as dropped.
        if (value->isDictionary()) entry.fileName = value->get(kFileNameKey).asWxString();
        if (!TwIsUsableLibraryName(entry.fileName)) {
            ++dropped;
            continue;
        }
        if (const TwPlistValue* effect = value->find(kEffectKey); effect && effect->isDictionary())
            entry.effect = *effect;
        const std::string digest = value->get(kSourceMD5Key).asString();
        const std::optional<std::int64_t> size = value->get(kSourceSizeKey).asInteger();
        // Size and digest are taken only together: a digest of 32 characters with a non-negative
        // size. Otherwise both stay unknown (0 and empty).
        if (digest.size() == 32 && size && *size >= 0) {
            entry.sourceMD5 = digest;
            entry.sourceSize = static_cast<std::uint64_t>(*size);
        }
        if (const TwPlistValue* metadata = value->find(kMetadataKey); metadata && metadata->isDictionary())
            entry.metadata = metadataFrom(*metadata);
        result.entries.push_back(std::move(entry));
    }
    // Only entries dropped for their name are reported; keys that are not numbers are skipped
    // without a count.
    if (dropped > 0)
        result.problem = std::to_string(dropped) + " entries of \"" + path.string() + "\" have no usable file name";
    return result;
}

// Entries are renumbered from 1 in vector order, so gaps or repeated numbers from a file that was
// read disappear on the next save.
TwPlistValue TwLibraryFileContent(const std::vector<TwLibraryEntry>& entries) {
    TwPlistValue images = TwPlistValue::dictionary();
    std::size_t position = 0;
    for (const TwLibraryEntry& entry : entries) {
        TwPlistValue photo = TwPlistValue::dictionary();
        photo.set(kFileNameKey, entry.fileName);
        if (entry.effect.isDictionary()) photo.set(kEffectKey, entry.effect);
        // The size is written only when a digest is known, matching the read side, which needs
        // both.
        if (!entry.sourceMD5.empty()) {
            photo.set(kSourceSizeKey, TwPlistValue::integer(static_cast<std::int64_t>(entry.sourceSize)));
            photo.set(kSourceMD5Key, TwPlistValue::string(entry.sourceMD5));
        }
        if (!entry.metadata.empty()) photo.set(kMetadataKey, storedMetadata(entry.metadata));
        images.set(std::to_string(++position), std::move(photo));
    }
    TwPlistValue info = TwPlistValue::dictionary();
    // Both info values are strings, and the count is the number of entries written.
    info.set("version", "1");
    info.set("number of images", TwPlistValue::string(std::to_string(entries.size())));
    TwPlistValue root = TwPlistValue::dictionary();
    root.set(kImagesKey, std::move(images));
    root.set(kInfoKey, std::move(info));
    return root;
}
