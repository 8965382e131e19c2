/*
 * Flattens an XML manifest into a key-to-text map with expat. ManifestParser hands itself to the
 * callbacks as user data; character data collects in m_text and is stored under the current
 * element name whenever any tag starts or ends. parse feeds the whole document in one final call
 * and moves the map out, so each parser serves one document, and TwParseThemeManifest creates a
 * fresh one per call.
 */
#include "TwThemeManifestReader.h"

#include "TwAtomicFile.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

class ManifestParser {
public:
    ManifestParser() : m_parser(XML_ParserCreate(nullptr), &XML_ParserFree) {
        XML_SetUserData(m_parser.get(), this);
        XML_SetElementHandler(m_parser.get(), &ManifestParser::onStart, &ManifestParser::onEnd);
        XML_SetCharacterDataHandler(m_parser.get(), &ManifestParser::onText);
    }

    std::optional<TwThemeValues> parse(std::string_view xml, std::string* error) {
        // XML_Parse takes an int length, so a longer document is refused; m_parser is null when
        // expat could not create it.
        if (!m_parser || xml.size() > static_cast<std::size_t>(INT_MAX)) {
            if (error) *error = "the manifest cannot be parsed";
            return std::nullopt;
        }
        if (XML_Parse(m_parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK) {
            if (error) {
                *error = std::string(XML_ErrorString(XML_GetErrorCode(m_parser.get()))) + " at line " +
                         std::to_string(XML_GetCurrentLineNumber(m_parser.get()));
            }
            return std::nullopt;
        }
        return std::move(m_values);
    }

private:
    static void onStart(void* self, const XML_Char* name, const XML_Char**) {
        auto* parser = static_cast<ManifestParser*>(self);
        // Flushing first stores text that comes before a child under its parent: in
        // <a>x<b>y</b>z</a>, x goes to a and y to b, while z is dropped because the end of b
        // cleared the current name.
        parser->flushText();
        parser->m_current = name;
        // theme_name and themename become the same key, and a later element with that key
        // overwrites an earlier one.
        parser->m_current.erase(std::remove(parser->m_current.begin(), parser->m_current.end(), '_'),
                                parser->m_current.end());
    }

    static void onEnd(void* self, const XML_Char*) {
        auto* parser = static_cast<ManifestParser*>(self);
        parser->flushText();
        parser->m_current.clear();
    }

    static void onText(void* self, const XML_Char* text, int length) {
        // expat may split one run of text over several calls; appending joins them.
        static_cast<ManifestParser*>(self)->m_text.append(text, static_cast<std::size_t>(length));
    }

    // Stores the text gathered since the last tag under the current element.
    void flushText() {
        if (!m_current.empty() && !m_text.empty() && m_text.front() != '\n') {
            m_values[m_current] = wxString::FromUTF8(m_text.data(), m_text.size());
        }
        m_text.clear();
    }

    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> m_parser;
    std::string m_current;
    std::string m_text;
    TwThemeValues m_values;
};

}  // namespace

std::optional<TwThemeValues> TwParseThemeManifest(std::string_view xml, std::string* error) {
    return ManifestParser().parse(xml, error);
}

std::optional<TwThemeValues> TwReadThemeManifest(const std::filesystem::path& path, std::string* error) {
    std::string xml;
    if (!TwReadFile(path, xml)) {
        if (error) *error = "the manifest cannot be read";
        return std::nullopt;
    }
    return TwParseThemeManifest(xml, error);
}
