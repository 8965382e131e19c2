/*
 * Holds the fixed table of photo sources and looks entries up by kind or by notification name. The
 * table is a function-local static built once on first use, and its order is the order of the
 * roots.
 */
#include "TwPhotoSource.h"

#include "TwNotifications.h"


const std::array<TwPhotoSourceInfo, kTwPhotoSourceCount>& TwPhotoSources() {
    // Sources without special albums carry null pairs in both slots.
    static const std::array<TwPhotoSourceInfo, kTwPhotoSourceCount> sources{{
        {TwPhotoSourceKind::IPhoto, "IPHOTO", "iphoto", TW_LOADED_IPHOTO_LIBRARY_NOTIFICATION, false, "photo.tiff",
         {{{"Last 12 Months", "last12months.tiff"}, {"Last Import", "lastImport.tiff"}}}},
        {TwPhotoSourceKind::Aperture, "APERTURE", "Aperture", TW_LOADED_APERTURE_LIBRARY_NOTIFICATION, false,
         "photos.tiff", {{{"In the Last Month", "last12months.tiff"}, {"In the Last Week", "lastImport.tiff"}}}},
        {TwPhotoSourceKind::Shotwell, "SHOTWELL", "shotwell", TW_LOADED_SHOTWELL_LIBRARY_NOTIFICATION, false,
         "photo.tiff", {{{nullptr, nullptr}, {nullptr, nullptr}}}},
        {TwPhotoSourceKind::Pictures, "PICTURES", "pics", TW_LOADED_PICSDIR_LIBRARY_NOTIFICATION, true,
         "folder.tiff", {{{nullptr, nullptr}, {nullptr, nullptr}}}},
        {TwPhotoSourceKind::PhotoBooth, "PHOTO BOOTH", "pb", TW_LOADED_PHOTOBOOTH_LIBRARY_NOTIFICATION, true,
         "folder.tiff", {{{nullptr, nullptr}, {nullptr, nullptr}}}},
    }};
    return sources;
}

// An unknown kind gives 0, the first entry, so TwPhotoSourceInfoOf still returns a row of the
// table.
std::size_t TwPhotoSourceOrder(TwPhotoSourceKind kind) {
    const auto& sources = TwPhotoSources();
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (sources[i].kind == kind) return i;
    return 0;
}

const TwPhotoSourceInfo& TwPhotoSourceInfoOf(TwPhotoSourceKind kind) {
    return TwPhotoSources()[TwPhotoSourceOrder(kind)];
}

std::optional<TwPhotoSourceKind> TwPhotoSourceOfNotification(std::string_view name) {
    // Comparing a string_view with each const char* needs every loadedNotification to be non-null,
    // which the table provides.
    for (const TwPhotoSourceInfo& info : TwPhotoSources())
        if (name == info.loadedNotification) return info.kind;
    return std::nullopt;
}
