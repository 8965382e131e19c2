// Site generation in a fresh data folder: photos made with libvips, a probe
// theme whose templates show every placeholder, and a run helper.
#pragma once

#include "SiteTestFixture.h"
#include "TwImageDecoder.h"
#include "TwNotificationCenter.h"
#include "TwSiteGenerator.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Extends SiteFixture with a folder of generated photos and a generate call that takes an optional
// progress hook. It also adds readers for the site's output folder and a probe theme whose pages
// can be searched with probed.
class GeneratorFixture : public SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        // Notifications left queued by an earlier test are delivered now, so this test sees only
        // its own.
        TwNotificationCenter::defaultCenter().deliverPending();  // nothing of an earlier test
    }

    std::filesystem::path photo(const std::string& name, int width = 96, int height = 64) {
        const std::filesystem::path path = m_photos.path() / name;
        const vips::VImage xy = vips::VImage::xyz(width, height);
        // Red rises across the width and green rises down the height toward 255, while blue is 90
        // everywhere; at the default 96 by 64 size, red at x = 48 is 127.5 before the cast to
        // bytes.
        const vips::VImage image = vips::VImage::bandjoin({xy[0] * (255.0 / width), xy[1] * (255.0 / height),
                                                           xy[0] * 0 + 90})
                                       .cast(VIPS_FORMAT_UCHAR);
        image.write_to_file(path.c_str());
        return path;
    }

    // Files are named photo0.jpg up to photo(count-1).jpg, all of one size; the third field is
    // left empty.
    std::vector<TwSitePhotoRef> photos(int count, int width = 96, int height = 64) {
        std::vector<TwSitePhotoRef> records;
        for (int i = 0; i < count; ++i) {
            const std::string name = "photo" + std::to_string(i) + ".jpg";
            records.push_back({wxString(name), photo(name, width, height), {}});
        }
        return records;
    }

    // Runs the generator the way the publishing flow does and keeps its record.
    TwSiteGenerationResult generate(TwSite& site, const std::vector<TwSitePhotoRef>& records,
                                    std::function<void(TwSiteGenerator&, const TwSiteGenerator::Progress&)> hook = {}) {
        TwSiteGenerator exporter(site, records);
        if (hook)
            exporter.setProgressHandler([&exporter, &hook](const TwSiteGenerator::Progress& progress) {
                hook(exporter, progress);
            });
        const TwSiteGenerationResult result = exporter.generate();
        // The saved-file list is copied into the site's settings, as the publishing flow does, so
        // a later run starts from it.
        site.settings().saveInfo = exporter.savedFiles();
        return result;
    }

    std::filesystem::path folderOf(const TwSite& site) const { return sitesFolder() / site.name().utf8_string(); }
    std::string page(const TwSite& site, const std::string& name) const {
        return testing_support::readFile(folderOf(site) / name);
    }
    bool exists(const TwSite& site, const std::string& name) const {
        return std::filesystem::exists(folderOf(site) / name);
    }
    // Decodes the whole file just to read its width and height.
    static std::pair<int, int> sizeOf(const std::filesystem::path& file) {
        const TwPlatformImage image = TwDecodeImageFile(file);
        return {image.width(), image.height()};
    }

    // A theme named "Probe" in the data folder: each template lists every
    // placeholder as NAME=[%NAME%] lines; leave out files by name.
    void makeProbeTheme(const std::vector<std::string>& leaveOut = {}) {
        const std::filesystem::path theme = m_data.path() / "themes" / "probe";
        // Each leaveOut entry is compared with the exact relative path, such as "html/about.html".
        auto put = [&](const std::string& rel, const std::string& text) {
            for (const std::string& skip : leaveOut)
                if (skip == rel) return;
            std::filesystem::create_directories((theme / rel).parent_path());
            testing_support::writeFile(theme / rel, text);
        };
        put("manifest.xml",
            "<theme><display_name>Probe</display_name><default_background_color>102030</default_background_color>"
            "<default_font_color>405060</default_font_color></theme>");
        // AUTHOR is also placed inside an attribute value, ahead of the NAME=[...] lines.
        std::string body = "<meta name=\"author\" content=\"%AUTHOR%\">\n";
        for (const char* name : {"NAVBAR", "FAVICON", "PAGETITLE", "DESCRIPTION", "AUTHOR", "COPYRIGHT", "SIGNATURE",
                                 "CONTACT", "COLORBOX", "TAGLINE", "FOOTER", "LOGOTEXT", "STYLES", "CONTENT",
                                 "THUMBNAILS"})
            body += std::string(name) + "=[%" + name + "%]\n";
        // All four pages get the same body.
        for (const char* file : {"index.html", "gallery.html", "contact.html", "about.html"}) put(std::string("html/") + file, body);
        // The default stylesheet carries a comment naming the default font color.
        put("html/stylesheets/default.css", "body {\n\tcolor: #000; /* default font color */\n}\n");
        put("html/stylesheets/extra.css", "p {}\n");
        put("html/images/logo.png", pngOf(40, 20, 128));
        put("html/placeholders/contact_1.png", pngOf(30, 20, 60));
        // The theme folder is scanned again so Probe is registered before any site uses it.
        TwThemeDictionary::loadThemesFromDirectory(m_data.path() / "themes");
    }

    // The text between NAME=[ and the next "]\n" of a probe page.
    static std::string probed(const std::string& page, const std::string& name) {
        // For the page text "TAGLINE=[Sea]\n" and the name TAGLINE this returns "Sea"; a missing
        // name gives "<absent>", and when no "]\n" follows, the rest of the page is returned.
        const std::string open = name + "=[";
        const auto start = page.find(open);
        if (start == std::string::npos) return "<absent>";
        const auto end = page.find("]\n", start);
        return page.substr(start + open.size(), end - start - open.size());
    }

    testing_support::TempDir m_photos{"folioset-photos"};
};
