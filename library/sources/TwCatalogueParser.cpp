/*
 * Streams a property-list catalogue through expat in 64 KB chunks, keeping a stack of frames that
 * tags each open element with a role. The role follows from the parent's role and the key it read
 * last. Only keys and scalar fields under "Master Image List" and "List of Albums" are buffered.
 * When a photo or album dict closes, its filled record goes to the handler, and a false return
 * from the handler stops the parse. The result tells whether the file opened, whether both lists
 * were seen, and why reading ended early.
 */
#include "TwCatalogueParser.h"

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kMaxTextBytes = 64 * 1024;  // longer than any path or key
// Past this many open elements the parse is stopped with a problem, so the frame stack stays
// bounded.
constexpr std::size_t kMaxDepth = 256;

// Top is the root dict; Master and Albums are the two lists; Photo and Album are one entry each;
// KeyList holds an album's keys; KeyText is a dict key; Field is a kept scalar. Skip covers
// everything else, and everything inside a Skip element is Skip too.
enum class Role { Skip, Plist, Top, Master, Photo, Albums, Album, KeyList, KeyText, Field };

struct Frame {
    Role role = Role::Skip;
    bool isDict = false;
    std::string key;  // the key of the value being read (dictionaries)
};

class Parser {
public:
    Parser(XML_Parser parser, TwCatalogueHandler& handler, TwCatalogueParseResult& result)
        : m_parser(parser), m_handler(handler), m_result(result) {}

    void start(const char* name) {
        // The element is not pushed. fail records the reason and stops expat.
        if (m_stack.size() >= kMaxDepth) return fail("the catalogue nests too deeply");
        Frame frame;
        frame.isDict = std::strcmp(name, "dict") == 0;
        frame.role = roleOf(name);
        // Each key or kept field collects its text afresh; text() appends only while one of these
        // is on top of the stack.
        if (frame.role == Role::KeyText || frame.role == Role::Field) {
            m_text.clear();
            m_textTooLong = false;
        }
        // A photo's key is the dict key it sits under in the master list, which the parent frame
        // still holds.
        if (frame.role == Role::Photo) m_photo = TwCataloguePhoto{m_stack.back().key, {}, {}, {}};
        if (frame.role == Role::Album) m_album = TwCatalogueAlbum{};
        m_stack.push_back(std::move(frame));
    }

    void end() {
        if (m_stack.empty()) return;
        // The closing frame is taken off first, so parent below is the enclosing element.
        const Frame frame = std::move(m_stack.back());
        m_stack.pop_back();
        // Closing the outermost element leaves no parent to update.
        if (m_stack.empty()) return;
        Frame& parent = m_stack.back();
        switch (frame.role) {
            case Role::KeyText:
                // An over-long key becomes empty, and an empty key matches no role, so the value
                // it names is skipped.
                parent.key = m_textTooLong ? std::string() : m_text;
                return;  // the key names the next value; keep it
            case Role::Field:
                // An over-long value is dropped, and the record's field keeps its earlier text.
                if (!m_textTooLong) store(parent);
                break;
            case Role::Photo:
                // The record was reset when its dict opened and filled by store(), so the handler
                // sees each entry once, when it closes.
                if (!m_handler.photo(m_photo)) stop();
                break;
            case Role::Album:
                if (!m_handler.album(m_album)) stop();
                break;
            default:
                break;
        }
        // After any value, its key in the dict is spent, so a value that follows without a key of
        // its own matches no role.
        if (parent.isDict) parent.key.clear();
    }

    void text(const char* data, int length) {
        if (m_stack.empty()) return;
        const Role role = m_stack.back().role;
        if (role != Role::KeyText && role != Role::Field) return;
        // Sizes add up across the pieces that expat may split one text into. Once a piece would
        // pass 64 KB, the flag is set and end() discards the whole value.
        if (m_text.size() + static_cast<std::size_t>(length) > kMaxTextBytes) {
            m_textTooLong = true;
            return;
        }
        m_text.append(data, static_cast<std::size_t>(length));
    }

    void fail(const char* problem) {
        // TwParseCatalogue keeps this reason instead of expat's error text.
        m_result.problem = problem;
        XML_StopParser(m_parser, XML_FALSE);
    }
    bool stopped() const { return m_stopped; }

private:
    // Decides an element's role from its parent: a dict under Top keyed "Master Image List"
    // becomes Master, and a string under a Photo keyed "ImagePath" becomes Field. It also marks in
    // the result that each list was seen, even when the list turns out empty.
    Role roleOf(const char* name) const {
        const bool isKey = std::strcmp(name, "key") == 0;
        if (m_stack.empty()) return std::strcmp(name, "plist") == 0 ? Role::Plist : Role::Skip;
        const Frame& parent = m_stack.back();
        if (isKey) {
            // Keys are read only in the dicts whose keys matter; anywhere else they are skipped
            // like any other element.
            const bool keyed = parent.isDict && (parent.role == Role::Top || parent.role == Role::Master ||
                                                 parent.role == Role::Photo || parent.role == Role::Album);
            return keyed ? Role::KeyText : Role::Skip;
        }
        const bool dict = std::strcmp(name, "dict") == 0;
        const bool array = std::strcmp(name, "array") == 0;
        // Only string and integer values are kept, so an integer AlbumId arrives as its text.
        const bool scalar = std::strcmp(name, "string") == 0 || std::strcmp(name, "integer") == 0;
        const std::string& key = parent.key;
        switch (parent.role) {
            case Role::Plist:
                return dict ? Role::Top : Role::Skip;
            case Role::Top:
                if (dict && key == "Master Image List") {
                    m_result.hasMasterImageList = true;
                    return Role::Master;
                }
                if (array && key == "List of Albums") {
                    m_result.hasListOfAlbums = true;
                    return Role::Albums;
                }
                return Role::Skip;
            case Role::Master:
                // Each master-list entry is a dict under its photo key; an entry whose key was
                // dropped as too long is skipped.
                return dict && !key.empty() ? Role::Photo : Role::Skip;
            case Role::Photo:
                return scalar && (key == "MediaType" || key == "ImagePath" || key == "ThumbPath") ? Role::Field
                                                                                                  : Role::Skip;
            case Role::Albums:
                return dict ? Role::Album : Role::Skip;
            case Role::Album:
                if (array && key == "KeyList") return Role::KeyList;
                return scalar && (key == "AlbumName" || key == "AlbumId") ? Role::Field : Role::Skip;
            case Role::KeyList:
                // Each string or integer in KeyList is one photo key, kept in order.
                return scalar ? Role::Field : Role::Skip;
            default:
                return Role::Skip;
        }
    }

    void store(const Frame& parent) {
        // roleOf admits only the three photo keys and the two album keys, so the trailing else
        // branches stand for ThumbPath and AlbumId.
        if (parent.role == Role::KeyList) {
            m_album.keys.push_back(m_text);
        } else if (parent.role == Role::Photo) {
            if (parent.key == "MediaType") m_photo.mediaType = m_text;
            else if (parent.key == "ImagePath") m_photo.imagePath = m_text;
            else m_photo.thumbPath = m_text;
        } else if (parent.role == Role::Album) {
            if (parent.key == "AlbumName") m_album.name = m_text;
            else m_album.id = m_text;
        }
    }

    void stop() {
        // The flag tells TwParseCatalogue that expat's error is a requested stop, not a damaged
        // file.
        m_stopped = true;
        XML_StopParser(m_parser, XML_FALSE);
    }

    XML_Parser m_parser;
    TwCatalogueHandler& m_handler;
    TwCatalogueParseResult& m_result;
    std::vector<Frame> m_stack;
    std::string m_text;
    bool m_textTooLong = false;
    bool m_stopped = false;
    TwCataloguePhoto m_photo;
    TwCatalogueAlbum m_album;
};

// The expat callbacks forward to the Parser registered as user data.
void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) { static_cast<Parser*>(data)->start(name); }
void XMLCALL onEnd(void* data, const XML_Char*) { static_cast<Parser*>(data)->end(); }
void XMLCALL onText(void* data, const XML_Char* text, int length) { static_cast<Parser*>(data)->text(text, length); }
// A property list declares no entities; refusing them keeps entity
// expansion from blowing up memory.
void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                          const XML_Char*, const XML_Char*) {
    static_cast<Parser*>(data)->fail("the catalogue declares XML entities");
}

// These deleters let unique_ptr close the file and free the parser on every return path.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

}  // namespace

TwCatalogueParseResult TwParseCatalogue(const std::filesystem::path& file, TwCatalogueHandler& handler) {
    TwCatalogueParseResult result;
    const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) {
        result.problem = std::string("cannot open the catalogue: ") + std::strerror(errno);
        return result;
    }
    // From here on, an Unreadable outcome means the content failed, not the opening.
    result.opened = true;
    const std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFree> xml(XML_ParserCreate("UTF-8"));
    if (!xml) {
        result.problem = "out of memory";
        return result;
    }
    Parser parser(xml.get(), handler, result);
    XML_SetUserData(xml.get(), &parser);
    XML_SetElementHandler(xml.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(xml.get(), onText);
    XML_SetEntityDeclHandler(xml.get(), onEntityDecl);

    for (;;) {
        // expat hands out its own buffer, and the chunk is read straight into it.
        void* buffer = XML_GetBuffer(xml.get(), kChunkBytes);
        if (!buffer) {
            result.problem = "out of memory";
            return result;
        }
        const std::size_t got = std::fread(buffer, 1, kChunkBytes, in.get());
        // Only a read error ends the parse here; a short read without an error is the end of the
        // file.
        if (std::ferror(in.get())) {
            result.problem = std::string("cannot read the catalogue: ") + std::strerror(errno);
            return result;
        }
        // A chunk shorter than 64 KB is the last one. A file of exactly 64 KB takes one more pass,
        // with 0 bytes marked last.
        const bool last = got < kChunkBytes;
        if (XML_ParseBuffer(xml.get(), static_cast<int>(got), last) == XML_STATUS_ERROR) {
            // A stop requested by the handler makes ParseBuffer report an error; the stopped flag
            // turns that into Stopped.
            if (parser.stopped()) {
                result.outcome = TwCatalogueParseResult::Outcome::Stopped;
                return result;
            }
            // A reason set by fail() (depth or entities) is kept. Otherwise the problem is expat's
            // message plus the line number.
            if (result.problem.empty())
                result.problem = std::string("not a property list: ") + XML_ErrorString(XML_GetErrorCode(xml.get())) +
                                 " at line " + std::to_string(XML_GetCurrentLineNumber(xml.get()));
            return result;
        }
        if (last) break;
    }
    // Read means only that the XML was well formed; whether both lists were there is left to the
    // caller through the flags.
    result.outcome = TwCatalogueParseResult::Outcome::Read;
    return result;
}
