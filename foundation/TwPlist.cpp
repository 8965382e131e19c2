/*
 * Holds a plist value tree of strings, integers, reals, booleans, data, arrays and dictionaries,
 * and converts it to and from XML through libplist. toNode builds a libplist tree recursively, and
 * fromNode walks a parsed tree back, reading anything deeper than 64 levels as None. Both
 * conversions run inside a CLocaleScope so that numbers use the C locale. Dictionaries keep their
 * entries as an ordered list, so lookups are linear and equality depends on order. The file
 * functions pair the XML ones with whole-file reads and TwWriteFileAtomically, and prefix errors
 * with the quoted path.
 */
#include "TwPlist.h"

#include "TwNumbers.h"

#include <plist/plist.h>

#include <clocale>
#include <cmath>
#include <locale.h>
#include <memory>

namespace {

// libplist reads and writes numbers with the C library's locale-dependent
// functions; this thread uses the C locale while it runs.
class CLocaleScope {
public:
    // m_c is declared before m_old, so it is initialised first and m_old's initialiser can test
    // it. If newlocale fails, nothing is switched and the destructor does nothing. uselocale
    // affects only the calling thread.
    CLocaleScope() : m_c(newlocale(LC_ALL_MASK, "C", nullptr)), m_old(m_c ? uselocale(m_c) : nullptr) {}
    ~CLocaleScope() {
        if (m_c) {
            // The previous locale is restored first, so the C locale is no longer in use when it
            // is freed.
            uselocale(m_old);
            freelocale(m_c);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_c;
    locale_t m_old;
};

struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Copies a string that libplist allocated and then frees it; a null pointer gives an empty string.
std::string takeCString(char* text) {
    std::string out = text ? text : "";
    free(text);
    return out;
}

plist_t toNode(const TwPlistValue& value) {
    switch (value.type()) {
        case TwPlistValue::Type::String:
            // Control characters are stripped because XML 1.0 cannot carry most of them;
            // dictionary keys below are cleaned the same way.
            return plist_new_string(TwPlistCleanString(value.rawBytes()).c_str());
        case TwPlistValue::Type::Integer:
            // Negative integers pass as their 64-bit pattern, so -1 becomes 18446744073709551615.
            // The cast in fromNode turns that pattern back into -1.
            return plist_new_uint(static_cast<std::uint64_t>(value.asInteger(0)));
        case TwPlistValue::Type::Real: {
            const double v = value.asDouble(0);
            // Infinity and NaN are written as 0.0.
            return plist_new_real(std::isfinite(v) ? v : 0.0);
        }
        case TwPlistValue::Type::Boolean:
            return plist_new_bool(value.asBool(false) ? 1 : 0);
        case TwPlistValue::Type::Data:
            return plist_new_data(value.rawBytes().data(), value.rawBytes().size());
        case TwPlistValue::Type::Array: {
            plist_t node = plist_new_array();
            for (const TwPlistValue& item : value.items()) {
                // None items are left out, so an array holding 1, None and 2 is written with two
                // elements.
                if (!item.isNone()) plist_array_append_item(node, toNode(item));
            }
            return node;
        }
        case TwPlistValue::Type::Dictionary: {
            plist_t node = plist_new_dict();
            for (const auto& [key, item] : value.entries()) {
                if (!item.isNone()) plist_dict_set_item(node, TwPlistCleanString(key).c_str(), toNode(item));
            }
            return node;
        }
        case TwPlistValue::Type::None:
            break;
    }
    // A None root still yields a node, an empty string, so the XML writer always receives a tree.
    return plist_new_string("");
}

TwPlistValue fromNode(plist_t node, int depth) {
    // Past 64 levels a node reads as None, and it is kept as a None item or value in its parent.
    if (!node || depth > 64) return {};
    switch (plist_get_node_type(node)) {
        case PLIST_STRING: {
            char* text = nullptr;
            plist_get_string_val(node, &text);
            return TwPlistValue::string(takeCString(text));
        }
        case PLIST_UINT: {
            std::uint64_t v = 0;
            plist_get_uint_val(node, &v);
            return TwPlistValue::integer(static_cast<std::int64_t>(v));
        }
        case PLIST_REAL: {
            double v = 0;
            plist_get_real_val(node, &v);
            return TwPlistValue::real(v);
        }
        case PLIST_BOOLEAN: {
            std::uint8_t v = 0;
            plist_get_bool_val(node, &v);
            return TwPlistValue::boolean(v != 0);
        }
        case PLIST_DATA: {
            char* bytes = nullptr;
            std::uint64_t length = 0;
            plist_get_data_val(node, &bytes, &length);
            // Data may contain zero bytes, so the returned length is used instead of reading it as
            // a C string.
            std::string out(bytes ? bytes : "", bytes ? length : 0);
            free(bytes);
            return TwPlistValue::data(std::move(out));
        }
        case PLIST_ARRAY: {
            TwPlistValue array = TwPlistValue::array();
            const std::uint32_t n = plist_array_get_size(node);
            for (std::uint32_t i = 0; i < n; ++i) array.append(fromNode(plist_array_get_item(node, i), depth + 1));
            return array;
        }
        case PLIST_DICT: {
            TwPlistValue dict = TwPlistValue::dictionary();
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            // plist_dict_next_item leaves key null after the last item, which ends the loop.
            while (iter) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &key, &item);
                if (!key) break;
                const std::string name = takeCString(key);
                dict.set(name, fromNode(item, depth + 1));
            }
            free(iter);
            return dict;
        }
        // Node types without a case here, such as dates, read as None.
        default:
            return {};
    }
}

}  // namespace

TwPlistValue TwPlistValue::string(std::string utf8) {
    TwPlistValue v;
    // String and Data share m_text, and Integer and Boolean share m_int (1 or 0). The type decides
    // which field holds the value.
    v.m_type = Type::String;
    v.m_text = std::move(utf8);
    return v;
}
TwPlistValue TwPlistValue::string(const wxString& text) { return string(std::string(text.utf8_str())); }
TwPlistValue TwPlistValue::integer(std::int64_t value) {
    TwPlistValue v;
    v.m_type = Type::Integer;
    v.m_int = value;
    return v;
}
TwPlistValue TwPlistValue::real(double value) {
    TwPlistValue v;
    v.m_type = Type::Real;
    v.m_real = value;
    return v;
}
TwPlistValue TwPlistValue::boolean(bool value) {
    TwPlistValue v;
    v.m_type = Type::Boolean;
    v.m_int = value ? 1 : 0;
    return v;
}
TwPlistValue TwPlistValue::data(std::string bytes) {
    TwPlistValue v;
    v.m_type = Type::Data;
    v.m_text = std::move(bytes);
    return v;
}
TwPlistValue TwPlistValue::array() {
    TwPlistValue v;
    v.m_type = Type::Array;
    return v;
}
TwPlistValue TwPlistValue::dictionary() {
    TwPlistValue v;
    v.m_type = Type::Dictionary;
    return v;
}

// Data, arrays, dictionaries and None return the fallback. Booleans give "YES" or "NO", and reals
// give the shortest text that reads back equal.
std::string TwPlistValue::asString(const std::string& fallback) const {
    switch (m_type) {
        case Type::String:
            return m_text;
        case Type::Integer:
            return std::to_string(m_int);
        case Type::Real:
            return TwFormatDouble(m_real);
        case Type::Boolean:
            return m_int ? "YES" : "NO";
        default:
            return fallback;
    }
}

wxString TwPlistValue::asWxString(const wxString& fallback) const {
    // Accepts the same types that asString converts. Data is excluded because its bytes need not
    // be UTF-8.
    if (m_type != Type::String && m_type != Type::Integer && m_type != Type::Real && m_type != Type::Boolean)
        return fallback;
    return wxString::FromUTF8(asString());
}

std::optional<std::int64_t> TwPlistValue::asInteger() const {
    switch (m_type) {
        case Type::Integer:
        case Type::Boolean:
            return m_int;
        case Type::Real:
            // Reals are truncated toward zero (2.9 gives 2, -2.9 gives -2). Magnitudes above
            // 9.0e18 are refused to stay within the int64 range of about 9.22e18.
            if (!std::isfinite(m_real) || std::fabs(m_real) > 9.0e18) return std::nullopt;
            return static_cast<std::int64_t>(m_real);
        case Type::String: {
            // Integer text is tried first so large values keep full precision. Failing that, "1e3"
            // gives 1000 and "2.9" gives 2.
            if (auto i = TwParseInteger(m_text)) return *i;
            if (auto d = TwParseDouble(m_text); d && std::fabs(*d) < 9.0e18) return static_cast<std::int64_t>(*d);
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

std::optional<double> TwPlistValue::asDouble() const {
    switch (m_type) {
        case Type::Real:
            return std::isfinite(m_real) ? std::optional<double>(m_real) : std::nullopt;
        case Type::Integer:
        case Type::Boolean:
            return static_cast<double>(m_int);
        case Type::String:
            return TwParseDouble(m_text);
        default:
            return std::nullopt;
    }
}

std::optional<bool> TwPlistValue::asBool() const {
    switch (m_type) {
        case Type::Boolean:
        case Type::Integer:
            return m_int != 0;
        case Type::Real:
            return m_real != 0;
        case Type::String:
            // Only these exact spellings count, so "True" or "Y" give no value.
            if (m_text == "YES" || m_text == "true" || m_text == "1" || m_text == "yes") return true;
            if (m_text == "NO" || m_text == "false" || m_text == "0" || m_text == "no") return false;
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Scalars and None have no entries, so they report 0.
std::size_t TwPlistValue::size() const { return m_type == Type::Array ? m_items.size() : m_entries.size(); }

const TwPlistValue& TwPlistValue::at(std::size_t index) const {
    static const TwPlistValue none;
    // An out-of-range index, or any index on a non-array, returns a shared None instead of
    // throwing.
    return index < m_items.size() ? m_items[index] : none;
}

TwPlistValue& TwPlistValue::append(TwPlistValue value) {
    // A None value becomes an array on its first append.
    if (m_type == Type::None) m_type = Type::Array;
    m_items.push_back(std::move(value));
    return m_items.back();
}

const TwPlistValue* TwPlistValue::find(const std::string& key) const {
    for (const auto& entry : m_entries) {
        if (entry.first == key) return &entry.second;
    }
    return nullptr;
}

// A missing key gives a shared None, so lookups can be chained, as in get("a").get("b"), without
// checks in between.
const TwPlistValue& TwPlistValue::get(const std::string& key) const {
    static const TwPlistValue none;
    const TwPlistValue* found = find(key);
    return found ? *found : none;
}

// Replacing a value keeps the key's position, while a new key goes to the end. A None value
// becomes a dictionary first.
TwPlistValue& TwPlistValue::set(const std::string& key, TwPlistValue value) {
    if (m_type == Type::None) m_type = Type::Dictionary;
    for (auto& entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return entry.second;
        }
    }
    m_entries.emplace_back(key, std::move(value));
    return m_entries.back().second;
}

bool TwPlistValue::remove(const std::string& key) {
    // Returns whether the key was present.
    return std::erase_if(m_entries, [&](const Entry& e) { return e.first == key; }) > 0;
}

bool TwPlistValue::operator==(const TwPlistValue& other) const {
    // Every storage field is compared, and entries are compared in order, so two dictionaries with
    // the same keys in a different order are unequal.
    return m_type == other.m_type && m_text == other.m_text && m_int == other.m_int && m_real == other.m_real &&
           m_items == other.m_items && m_entries == other.m_entries;
}

std::string TwPlistCleanString(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and above pass through, so UTF-8 sequences survive; "a\x01b" gives "ab".
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') continue;
        if (u == 0x7f) continue;
        out.push_back(c);
    }
    return out;
}

std::string TwPlistToXml(const TwPlistValue& root) {
    const CLocaleScope cLocale;
    PlistPtr node(toNode(root));
    char* xml = nullptr;
    std::uint32_t length = 0;
    // The locale scope covers plist_to_xml, which is where libplist formats reals.
    plist_to_xml(node.get(), &xml, &length);
    std::string out(xml ? xml : "", xml ? length : 0);
    if (xml) plist_to_xml_free(xml);
    return out;
}

std::optional<TwPlistValue> TwPlistFromXml(const std::string& xml, std::string* error) {
    // libplist receives the size as a 32-bit count, so larger texts are refused before the cast.
    if (xml.empty() || xml.size() > 0x7fffffffu) {
        if (error) *error = xml.empty() ? "the file is empty" : "the file is too large";
        return std::nullopt;
    }
    const CLocaleScope cLocale;
    plist_t raw = nullptr;
    plist_from_xml(xml.data(), static_cast<std::uint32_t>(xml.size()), &raw);
    PlistPtr node(raw);
    if (!node) {
        if (error) *error = "not a property list";
        return std::nullopt;
    }
    // A root of an unsupported type still returns a value, which holds None.
    return fromNode(node.get(), 0);
}

TwWriteResult TwPlistWriteFile(const std::filesystem::path& path, const TwPlistValue& root, unsigned mode) {
    return TwWriteFileAtomically(path, TwPlistToXml(root), mode);
}

std::optional<TwPlistValue> TwPlistReadFile(const std::filesystem::path& path, std::string* error) {
    std::string bytes;
    if (!TwReadFile(path, bytes)) {
        // Errors read like: cannot read "a.plist", or "a.plist": the file is empty.
        if (error) *error = "cannot read \"" + path.string() + "\"";
        return std::nullopt;
    }
    std::string why;
    auto value = TwPlistFromXml(bytes, &why);
    if (!value && error) *error = "\"" + path.string() + "\": " + why;
    return value;
}
