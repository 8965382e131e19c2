// The photo sources the list shows, in the fixed order of their roots
// (catalogues first, then the desktop's photo manager, the Pictures folder
// and the booth folder), with what each root and album looks like.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

enum class TwPhotoSourceKind { IPhoto, Aperture, Shotwell, Pictures, PhotoBooth };

inline constexpr std::size_t kTwPhotoSourceCount = 5;

struct TwSpecialAlbum {
    const char* name;
    const char* icon;
};

struct TwPhotoSourceInfo {
    TwPhotoSourceKind kind;
    const char* rootName;            // "IPHOTO", ...
    const char* uidPrefix;           // "iphoto" -> "iphoto0", "iphoto1", ...
    const char* loadedNotification;  // posted with the source's tree
    bool folderSource;               // root drawn as a header, context menu on the root
    const char* albumIcon;
    std::array<TwSpecialAlbum, 2> specialAlbums;  // shown above the sorted albums
};

// Sources in root order.
const std::array<TwPhotoSourceInfo, kTwPhotoSourceCount>& TwPhotoSources();
const TwPhotoSourceInfo& TwPhotoSourceInfoOf(TwPhotoSourceKind kind);
std::size_t TwPhotoSourceOrder(TwPhotoSourceKind kind);
// The source whose loaded notification has this name.
std::optional<TwPhotoSourceKind> TwPhotoSourceOfNotification(std::string_view name);
