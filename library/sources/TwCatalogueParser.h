// Streaming reader of a photo application's catalogue (an XML property
// list such as AlbumData.xml). Catalogues reach hundreds of megabytes, so
// the file is read in small pieces and only the keys the sources use are
// kept: "Master Image List" (photo key -> "MediaType", "ImagePath",
// "ThumbPath") and "List of Albums" ("AlbumName", "AlbumId", "KeyList").
// Everything else passes by without being stored.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct TwCataloguePhoto {
    std::string key;
    std::string mediaType;
    std::string imagePath;
    std::string thumbPath;
};

struct TwCatalogueAlbum {
    std::string name;
    std::string id;                 // the text of "AlbumId" (an integer or a string)
    std::vector<std::string> keys;  // "KeyList" in order
};

class TwCatalogueHandler {
public:
    virtual ~TwCatalogueHandler() = default;
    // Each returns false to stop reading (the reader was cancelled).
    virtual bool photo(const TwCataloguePhoto& photo) = 0;
    virtual bool album(const TwCatalogueAlbum& album) = 0;
};

struct TwCatalogueParseResult {
    enum class Outcome { Read, Unreadable, Stopped };
    Outcome outcome = Outcome::Unreadable;
    std::string problem;           // why it is unreadable
    bool opened = false;           // the file could be opened: unreadable means damaged
    bool hasMasterImageList = false;
    bool hasListOfAlbums = false;
};

TwCatalogueParseResult TwParseCatalogue(const std::filesystem::path& file, TwCatalogueHandler& handler);
