// Apple XML property lists: a value tree of our own, read and written
// through libplist. Stores (sites, library, presets, accounts, settings)
// build a TwPlistValue and write it atomically; readers use the lenient
// accessors, which fall back to a default for absent or mistyped values.
// Dates are not used by our files and read as absent values.
#pragma once

#include "TwAtomicFile.h"

#include <wx/string.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TwPlistValue {
public:
    enum class Type { None, String, Integer, Real, Boolean, Data, Array, Dictionary };
    using Entry = std::pair<std::string, TwPlistValue>;

    TwPlistValue() = default;
    static TwPlistValue string(std::string utf8);
    static TwPlistValue string(const wxString& text);
    static TwPlistValue integer(std::int64_t value);
    static TwPlistValue real(double value);
    static TwPlistValue boolean(bool value);
    static TwPlistValue data(std::string bytes);
    static TwPlistValue array();
    static TwPlistValue dictionary();

    Type type() const { return m_type; }
    bool isNone() const { return m_type == Type::None; }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isDictionary() const { return m_type == Type::Dictionary; }

    // Lenient reads: numbers stored as text and text stored as numbers are
    // converted (locale-independently); anything else gives the fallback.
    std::string asString(const std::string& fallback = {}) const;
    wxString asWxString(const wxString& fallback = wxString()) const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asDouble() const;
    std::optional<bool> asBool() const;  // also "YES"/"NO", "true"/"false", "1"/"0"
    std::int64_t asInteger(std::int64_t fallback) const { return asInteger().value_or(fallback); }
    double asDouble(double fallback) const { return asDouble().value_or(fallback); }
    bool asBool(bool fallback) const { return asBool().value_or(fallback); }
    const std::string& rawBytes() const { return m_text; }  // string or data content

    // Arrays.
    std::size_t size() const;
    const TwPlistValue& at(std::size_t index) const;  // None when out of range
    TwPlistValue& append(TwPlistValue value);
    const std::vector<TwPlistValue>& items() const { return m_items; }

    // Dictionaries keep their insertion order.
    const TwPlistValue* find(const std::string& key) const;
    const TwPlistValue& get(const std::string& key) const;  // None when absent
    TwPlistValue& set(const std::string& key, TwPlistValue value);
    bool remove(const std::string& key);
    const std::vector<Entry>& entries() const { return m_entries; }

    // Convenience setters for dictionaries.
    TwPlistValue& set(const std::string& key, const wxString& text) { return set(key, string(text)); }
    TwPlistValue& set(const std::string& key, const char* text) { return set(key, string(std::string(text))); }

    bool operator==(const TwPlistValue& other) const;

private:
    Type m_type = Type::None;
    std::string m_text;       // String, Data
    std::int64_t m_int = 0;   // Integer, Boolean
    double m_real = 0;
    std::vector<TwPlistValue> m_items;
    std::vector<Entry> m_entries;
};

// Removes characters XML cannot carry (controls other than tab, line feed
// and carriage return) from UTF-8 text.
std::string TwPlistCleanString(const std::string& utf8);

std::string TwPlistToXml(const TwPlistValue& root);
std::optional<TwPlistValue> TwPlistFromXml(const std::string& xml, std::string* error = nullptr);

TwWriteResult TwPlistWriteFile(const std::filesystem::path& path, const TwPlistValue& root, unsigned mode = 0644);
// None with an error text when the file is missing or not a property list.
std::optional<TwPlistValue> TwPlistReadFile(const std::filesystem::path& path, std::string* error = nullptr);
