#include "LibraryFixtures.h"

#include "TwImageLibrary.h"
#include "TwNotifications.h"
#include "TwVipsRuntime.h"

#include "TestSupport.h"

#include <vips/vips8>

#include <fstream>

using vips::VImage;

namespace library_fixtures {

void writePhoto(const std::filesystem::path& path, int width, int height, int seed, int orientation) {
    TwEnsureVips();
    const VImage xy = VImage::xyz(width, height).cast(VIPS_FORMAT_FLOAT);
    const double f = 1.0 + seed * 0.37;
    const VImage r = (xy[0] * (f * 6.28 / width)).sin() * 60 + 130;
    const VImage g = (xy[1] * (f * 4.0 / height)).cos() * 60 + 115;
    const VImage b = ((xy[0] - xy[1]) * (3.0 / (width + height))).sin() * 60 + 100;
    const VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0));
    const VImage photo = (VImage::bandjoin({r, g, b}) + noise)
                             .cast(VIPS_FORMAT_UCHAR)
                             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (orientation == 0) {
        photo.write_to_file(path.c_str());
        return;
    }
    VImage turned = photo.copy();
    turned.set(VIPS_META_ORIENTATION, orientation);
    turned.write_to_file(path.c_str());
}

std::pair<int, int> imageSize(const std::filesystem::path& path) {
    try {
        const VImage image = VImage::new_from_file(path.c_str());
        return {image.width(), image.height()};
    } catch (const vips::VError&) {
        return {0, 0};
    }
}

std::string magic(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

NotificationLog::NotificationLog() {
    for (const char* name : {TW_BEGAN_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION, TW_ADDING_IMAGE_TO_LIBRARY_NOTIFICATION,
                             TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION, TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION}) {
        TwNotificationCenter::defaultCenter().addObserver(this, name, [this](const TwNotification& n) {
            Received r{n.name, n.text, {}};
            if (const auto* request = n.payloadAs<TwThumbAndFullPaths>()) r.savedName = request->savedImageName;
            m_received.push_back(r);
        });
    }
}

NotificationLog::~NotificationLog() { TwNotificationCenter::defaultCenter().removeObserver(this); }

bool NotificationLog::finished() const {
    return !m_received.empty() && m_received.back().name == TW_FINISHED_ADDING_IMAGES_TO_LIBRARY_NOTIFICATION;
}

std::vector<wxString> NotificationLog::savedNames() const {
    std::vector<wxString> names;
    for (const Received& r : m_received) {
        if (r.name == TW_ADDED_IMAGE_TO_LIBRARY_NOTIFICATION) names.push_back(r.savedName);
    }
    return names;
}

std::vector<std::string> NotificationLog::names() const {
    std::vector<std::string> names;
    for (const Received& r : m_received) names.push_back(r.name);
    return names;
}

bool waitForBatch(const NotificationLog& log) {
    // Generous: sanitizer builds on a loaded machine are slow.
    return testing_support::runUntil([&log] { return log.finished(); }, std::chrono::minutes(2));
}

}  // namespace library_fixtures
