// Where the desktop keeps photos, read from the environment: the Pictures
// folder (XDG_PICTURES_DIR of ${XDG_CONFIG_HOME:-~/.config}/user-dirs.dirs,
// else ~/Pictures when it exists, never the home folder itself) and the
// photo manager's catalogue and thumbnails.
#pragma once

#include "TwPhotoSourceReader.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

struct TwPhotoSourcePaths {
    std::optional<std::filesystem::path> pictures;
    std::filesystem::path shotwellDatabase;    // ${XDG_DATA_HOME:-~/.local/share}/shotwell/data/photo.db
    std::filesystem::path shotwellThumbnails;  // ${XDG_CACHE_HOME:-~/.cache}/shotwell/thumbs/thumbs360
};

TwPhotoSourcePaths TwFindPhotoSourcePaths();

// The folder XDG_PICTURES_DIR names in the text of a user-dirs.dirs file:
// "$HOME/..." or an absolute path in double quotes. None when the entry is
// missing, malformed, or names the home folder (the desktop's way of
// turning the folder off).
std::optional<std::filesystem::path> TwPicturesFolderFromUserDirs(std::string_view text,
                                                                  const std::filesystem::path& home);

// One reader per source that may be present, in root order.
std::vector<std::unique_ptr<TwPhotoSourceReader>> TwMakePhotoSourceReaders(const TwPhotoSourcePaths& paths);
