/*
 * Finds where the photo sources live from HOME and the XDG base-directory variables, and makes the
 * readers for them. TwFindPhotoSourcePaths reads user-dirs.dirs through
 * TwPicturesFolderFromUserDirs, falls back to ~/Pictures, and derives the Shotwell database and
 * thumbnail paths. TwMakePhotoSourceReaders then creates the readers in the same order as the
 * roots in the source table.
 */
#include "TwPhotoSourcePaths.h"

#include "TwCatalogueReader.h"
#include "TwFolderSourceReader.h"
#include "TwShotwellReader.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path fromEnvironment(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    // Relative values are invalid by the base-directory rules and ignored.
    if (value && *value && fs::path(value).is_absolute()) return fs::path(value);
    return fallback;
}

// Only tabs and spaces are trimmed at the front; at the end, a carriage return left by a CRLF file
// is dropped too.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The quoted value with its backslash escapes undone; none when malformed.
std::optional<std::string> unquote(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash takes the next character literally, so an escaped quote stays in the value.
        // A lone backslash at the end is kept, and an unescaped inner quote makes the value
        // malformed.
        if (value[i] == '\\' && i + 1 < value.size()) out += value[++i];
        else if (value[i] == '"') return std::nullopt;
        else out += value[i];
    }
    return out;
}

bool sameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    // equivalent fails when either path is missing. The lexical fallback appends an empty element,
    // so /home/u and /home/u/ compare equal.
    return a.lexically_normal() / "" == b.lexically_normal() / "";
}

}  // namespace

std::optional<fs::path> TwPicturesFolderFromUserDirs(std::string_view text, const fs::path& home) {
    std::optional<fs::path> found;
    std::size_t start = 0;
    // Using <= lets a last line without a newline be read. A text that ends in a newline gives one
    // more, empty line, which is skipped.
    while (start <= text.size()) {
        const std::size_t stop = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(text.substr(start, stop - start));
        start = stop + 1;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "XDG_PICTURES_DIR") continue;
        const std::optional<std::string> value = unquote(trimmed(line.substr(equals + 1)));
        if (!value) continue;
        fs::path folder;
        // $HOME must be the whole value or be followed by a slash. With home /home/u,
        // $HOME/Pictures gives /home/u/Pictures, while $HOMEX is not absolute and is skipped.
        if (value->rfind("$HOME", 0) == 0 && (value->size() == 5 || (*value)[5] == '/')) {
            if (home.empty()) continue;
            folder = home / fs::path(value->substr(value->size() > 5 ? 6 : 5));
        } else if (fs::path(*value).is_absolute()) {
            folder = fs::path(*value);
        } else {
            continue;
        }
        found = folder.lexically_normal();  // the last entry counts, as for a shell
    }
    // A Pictures folder that is the home folder itself gives none.
    if (found && !home.empty() && sameFolder(*found, home)) return std::nullopt;
    return found;
}

TwPhotoSourcePaths TwFindPhotoSourcePaths() {
    TwPhotoSourcePaths paths;
    const char* homeText = std::getenv("HOME");
    const fs::path home = homeText && *homeText ? fs::path(homeText) : fs::path();
    const fs::path config = fromEnvironment("XDG_CONFIG_HOME", home.empty() ? fs::path() : home / ".config");
    if (!config.empty()) {
        std::ifstream in(config / "user-dirs.dirs", std::ios::binary);
        std::ostringstream text;
        if (in) {
            text << in.rdbuf();
            paths.pictures = TwPicturesFolderFromUserDirs(text.str(), home);
        }
    }
    std::error_code ec;
    // The fallback also applies when the entry named the home folder.
    if (!paths.pictures && !home.empty() && fs::is_directory(home / "Pictures", ec)) paths.pictures = home / "Pictures";
    const fs::path data = fromEnvironment("XDG_DATA_HOME", home.empty() ? fs::path() : home / ".local/share");
    const fs::path cache = fromEnvironment("XDG_CACHE_HOME", home.empty() ? fs::path() : home / ".cache");
    // These paths are set without checking that the files exist, and the Shotwell reader receives
    // them unchanged.
    if (!data.empty()) paths.shotwellDatabase = data / "shotwell/data/photo.db";
    if (!cache.empty()) paths.shotwellThumbnails = cache / "shotwell/thumbs/thumbs360";
    return paths;
}

std::vector<std::unique_ptr<TwPhotoSourceReader>> TwMakePhotoSourceReaders(const TwPhotoSourcePaths& paths) {
    std::vector<std::unique_ptr<TwPhotoSourceReader>> readers;
    // The iPhoto reader is made whenever a Pictures folder is known, without checking that its
    // catalogue file exists.
    if (paths.pictures) {
        readers.push_back(std::make_unique<TwCatalogueReader>(TwPhotoSourceKind::IPhoto,
                                                              *paths.pictures / "iPhoto Library" / "AlbumData.xml"));
        const fs::path aperture = TwFindApertureCatalogue(*paths.pictures);
        if (!aperture.empty())
            readers.push_back(std::make_unique<TwCatalogueReader>(TwPhotoSourceKind::Aperture, aperture));
    }
    if (!paths.shotwellDatabase.empty())
        readers.push_back(std::make_unique<TwShotwellReader>(paths.shotwellDatabase, paths.shotwellThumbnails));
    if (paths.pictures) {
        readers.push_back(std::make_unique<TwFolderSourceReader>(TwFolderSourceReader::pictures(*paths.pictures)));
        readers.push_back(std::make_unique<TwFolderSourceReader>(TwFolderSourceReader::photoBooth(*paths.pictures)));
    }
    return readers;
}
