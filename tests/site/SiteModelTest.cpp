/*
 * Tests the in-memory site model: the defaults a new TwSite takes, how its photo list and captions
 * behave, lookups and bulk photo removal across the collection, the notification sent when the
 * list is loaded, the site-name rules with their messages, and conversion of ICO data to PNG. Each
 * test runs on the SiteFixture's collection. iconFile builds small icon files byte by byte, so
 * that pixel colours and transparency can be checked after conversion.
 */
#include "SiteTestFixture.h"

#include "TwImageDecoder.h"
#include "TwNotificationCenter.h"
#include "TwNotifications.h"
#include "TwPngData.h"
#include "TwSite.h"
#include "TwSiteCollection.h"
#include "TwSiteNames.h"

#include <wx/datetime.h>

#include <cstdint>

namespace {

using SiteModel = SiteFixture;

// Converts C strings into the vector<wxString> form that images() returns, so photo lists can be
// compared directly.
std::vector<wxString> names(std::initializer_list<const char*> list) {
    std::vector<wxString> out;
    for (const char* n : list) out.emplace_back(n);
    return out;
}

TEST_F(SiteModel, NewSiteHasTheDefaults) {
    const TwSite site;
    const TwSiteSettings& s = site.settings();
    EXPECT_EQ(site.name(), "Untitled Site");
    EXPECT_EQ(s.themeName, "Portfolio");
    EXPECT_TRUE(s.showPage1);
    EXPECT_TRUE(s.showPage2);
    EXPECT_FALSE(s.showPage3);
    EXPECT_FALSE(s.showPage4);
    EXPECT_EQ(s.thumbnailWidth, 150);
    EXPECT_EQ(s.thumbnailHeight, 150);
    EXPECT_EQ(s.numberOfTableRows, 7);
    EXPECT_EQ(s.numberOfTableColumns, 7);
    EXPECT_EQ(s.Page1thumbRows, 1);
    EXPECT_EQ(s.bodyImageRepeat, -1);
    EXPECT_EQ(s.colorBoxTheme, "Default");
    EXPECT_EQ(s.contactinfo, "My Address \n1972 My Street\nMy City.");
    const wxString footer = wxString::FromUTF8("Copyright \xC2\xA9 ") +
                            wxString::Format("%d", wxDateTime::Now().GetYear()) + ", All rights reserved.";
    EXPECT_EQ(s.footer, footer);
    EXPECT_EQ(s.copyright, footer);
    EXPECT_TRUE(s.saveInfo.isDictionary());
    EXPECT_EQ(s.saveInfo.size(), 0u);

    // The theme's favicon.ico, as PNG with its transparency.
    ASSERT_TRUE(s.favIcon);
    // Bytes 1 to 3 of a PNG, after its first signature byte, read "PNG".
    EXPECT_EQ(s.favIcon->substr(1, 3), "PNG");
    const vips::VImage icon = vips::VImage::new_from_buffer(s.favIcon->data(), s.favIcon->size(), "");
    EXPECT_EQ(icon.width(), 48);
    // Four bands means the conversion kept an alpha channel along with the colour.
    EXPECT_EQ(icon.bands(), 4);
}

TEST_F(SiteModel, WithoutThemesTheSiteHasNoThemeAndNoIcon) {
    TwThemeDictionary::initializeDictionary();
    const TwSite site;
    EXPECT_EQ(site.settings().themeName, "");
    EXPECT_FALSE(site.settings().favIcon);
}

TEST_F(SiteModel, ImagesStayUniqueAndOrdered) {
    TwSite site;
    // addImage ignores a name that is already present, so the second a.jpg changes nothing.
    site.addImage("a.jpg");
    site.addImage("b.jpg");
    site.addImage("a.jpg");
    EXPECT_EQ(site.images(), names({"a.jpg", "b.jpg"}));
    // setAllImages drops repeats and keeps each name at its first position: c,a,c,b,a becomes
    // c,a,b.
    site.setAllImages(names({"c.jpg", "a.jpg", "c.jpg", "b.jpg", "a.jpg"}));
    EXPECT_EQ(site.images(), names({"c.jpg", "a.jpg", "b.jpg"}));
    site.removeImage("a.jpg");
    // Removing a name that is not in the list does nothing.
    site.removeImage("missing.jpg");
    EXPECT_EQ(site.images(), names({"c.jpg", "b.jpg"}));
    EXPECT_EQ(site.numImages(), 2u);
    site.setAllImages({});
    EXPECT_EQ(site.numImages(), 0u);
}

TEST_F(SiteModel, Captions) {
    TwSite site;
    site.setCaptionForImageName("a.jpg", wxString());
    site.setCaptionForImageName("b.jpg", wxString("Bee"));
    // An empty caption is returned as it is, while c.jpg, which has no caption, falls back to its
    // file name.
    EXPECT_EQ(site.getCaptionOrFileNameForImageName("a.jpg"), "");  // an empty caption is a caption
    EXPECT_EQ(site.getCaptionOrFileNameForImageName("b.jpg"), "Bee");
    EXPECT_EQ(site.getCaptionOrFileNameForImageName("c.jpg"), "c.jpg");
    EXPECT_FALSE(site.getCaptionForImageName("c.jpg"));
    // nullopt removes the caption, so b.jpg then has none.
    site.setCaptionForImageName("b.jpg", std::nullopt);
    EXPECT_FALSE(site.getCaptionForImageName("b.jpg"));
    // nullopt for the whole map leaves it unchanged: a.jpg's empty caption remains, hence a size
    // of 1.
    site.setImageCaptions(std::nullopt);
    EXPECT_EQ(site.imageCaptions().size(), 1u);
    site.setImageCaptions(std::map<wxString, wxString>{{"x.jpg", "Ex"}});
    EXPECT_EQ(site.imageCaptions(), (std::map<wxString, wxString>{{"x.jpg", "Ex"}}));
}

TEST_F(SiteModel, CollectionLookups) {
    sites().addObject(std::make_shared<TwSite>("My Site"));
    sites().addObject(std::make_shared<TwSite>("Other"));
    // Name lookups ignore case but need the whole name, so "My Sit" does not match.
    EXPECT_TRUE(sites().siteNameExists("my site"));
    EXPECT_FALSE(sites().siteNameExists("My Sit"));
    EXPECT_EQ(sites().getSiteByName("OTHER"), sites().getObjectByIndex(1));
    EXPECT_EQ(sites().getSiteByName("none"), nullptr);
    // Indices out of range, whether negative or past the end, give nullptr.
    EXPECT_EQ(sites().getObjectByIndex(-1), nullptr);
    EXPECT_EQ(sites().getObjectByIndex(2), nullptr);

    sites().getObjectByIndex(0)->setAllImages(names({"a.jpg", "b.jpg"}));
    sites().getObjectByIndex(1)->setAllImages(names({"b.jpg", "c.jpg"}));
    // The photo is removed from every site that lists it, and the reloaded collection shows that
    // the removal was also saved.
    ASSERT_TRUE(sites().deleteImagesFromAllSites(names({"b.jpg"})));
    EXPECT_EQ(sites().getObjectByIndex(0)->images(), names({"a.jpg"}));
    EXPECT_EQ(reloaded()->getObjectByIndex(1)->images(), names({"c.jpg"}));
}

TEST_F(SiteModel, LoadingAnnouncesTheChange) {
    sites().addObject(std::make_shared<TwSite>("My Site"));
    ASSERT_TRUE(sites().saveXMLFile());
    auto& center = TwNotificationCenter::defaultCenter();
    // Flushes notifications queued by adding and saving, so the count below sees only what loading
    // posts.
    center.deliverPending();
    int delivered = 0;
    // The observer is keyed by the counter's address and removed under the same key before the
    // counter goes out of scope; exactly one delivery per load is expected.
    center.addObserver(&delivered, TW_GALLERY_ARRAY_CHANGE_NOTIFICATION, [&](const TwNotification&) { ++delivered; });
    ASSERT_TRUE(sites().loadXMLFile());
    center.deliverPending();
    center.removeObserver(&delivered);
    EXPECT_EQ(delivered, 1);
}

TEST_F(SiteModel, NameRulesAndMessages) {
    sites().addObject(std::make_shared<TwSite>("My Site"));
    struct Case {
        const char* typed;
        TwSiteNameCheck::Problem problem;
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"  Summer/Trip?  ", TwSiteNameCheck::Problem::None, "SummerTrip", ""},
        {" /?* ", TwSiteNameCheck::Problem::Empty, "", "You must enter a site name!"},
        {"my site", TwSiteNameCheck::Problem::Exists, "my site",
         "A site with this name already exists, please choose a different name."},
        {"..", TwSiteNameCheck::Problem::Unusable, "",
         "This name cannot be used for a site, please choose a different name."},
        {"a\tb", TwSiteNameCheck::Problem::Unusable, "",
         "This name cannot be used for a site, please choose a different name."},
    };
    // Typed names are trimmed and stripped of characters such as / and ?. A clash keeps the typed
    // name, while an empty or unusable result leaves the name empty. title is "Oh no!" exactly
    // when the check fails, which matches the prefix the CLI prints before its messages.
    for (const Case& c : cases) {
        const TwSiteNameCheck check = TwCheckSiteName(wxString::FromUTF8(c.typed), sites());
        EXPECT_EQ(check.problem, c.problem) << c.typed;
        EXPECT_EQ(check.name, c.name) << c.typed;
        EXPECT_EQ(check.message, c.message) << c.typed;
        EXPECT_EQ(check.title, check ? "" : "Oh no!") << c.typed;
    }
    // A 201-character name fails the check.
    EXPECT_FALSE(TwCheckSiteName(wxString(std::string(201, 'x')), sites()));
}

// ICO files: one 2x2 entry, 24- or 32-bit, bottom-up rows, then the mask.
std::string iconFile(int bits, bool maskTopLeft) {
    // Appends the low n bytes of v, least significant first.
    auto le = [](std::string& out, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    const int bpp = bits / 8;
    // Each pixel row is padded to a multiple of four bytes: 2 pixels of 3 bytes is 6, rounded up
    // to 8; 2 pixels of 4 bytes is already 8.
    const int stride = (2 * bpp + 3) & ~3;
    std::string dib;
    le(dib, 40, 4), le(dib, 2, 4), le(dib, 4, 4), le(dib, 1, 2), le(dib, bits, 2);
    dib.append(24, '\0');
    for (int row = 0; row < 2; ++row) {  // bottom row first: blue, then red on top
        std::string line;
        for (int x = 0; x < 2; ++x) {
            const bool top = row == 1;
            // Pixels are stored blue, green, red, so the first string is red and the second blue;
            // 32-bit pixels add an opaque alpha byte.
            line += top ? std::string("\x00\x00\xff", 3) : std::string("\xff\x00\x00", 3);
            if (bpp == 4) line.push_back(static_cast<char>(0xff));
        }
        line.resize(static_cast<std::size_t>(stride), '\0');
        dib += line;
    }
    // Mask rows (bottom first), 4 bytes each: top-left pixel transparent.
    le(dib, 0, 4);
    // The leftmost mask pixel is the high bit of a row's first byte. 0x80 written little-endian
    // sets exactly that bit in the second row, which is the top one, making the top-left pixel
    // transparent.
    le(dib, maskTopLeft ? 0x80 : 0, 4);
    std::string ico;
    le(ico, 0, 2), le(ico, 1, 2), le(ico, 1, 2);
    ico.push_back(2), ico.push_back(2), ico.push_back(0), ico.push_back(0);
    // The entry ends with the image data's size and its offset, 22: the 6 header bytes written
    // above plus this 16-byte entry.
    le(ico, 1, 2), le(ico, bits, 2), le(ico, static_cast<std::uint32_t>(dib.size()), 4), le(ico, 22, 4);
    return ico + dib;
}

TEST_F(SiteModel, IconsBecomePngWithTransparency) {
    for (const int bits : {24, 32}) {
        const TwPngData png = TwPngFromIconData(iconFile(bits, true));
        ASSERT_TRUE(png) << bits;
        const vips::VImage image = vips::VImage::new_from_buffer(png->data(), png->size(), "");
        ASSERT_EQ(image.bands(), 4);
        // Top row red, bottom row blue; the 24-bit icon takes its
        // transparency from the mask, the 32-bit one from its alpha.
        EXPECT_EQ(image.getpoint(1, 0), (std::vector<double>{255, 0, 0, 255})) << bits;
        EXPECT_EQ(image.getpoint(0, 1), (std::vector<double>{0, 0, 255, 255})) << bits;
        // The 24-bit icon takes alpha 0 at the top-left from its mask; the 32-bit one gives 255
        // there even though its mask marks the pixel, because its own alpha byte is used.
        EXPECT_EQ(image(0, 0)[3], bits == 24 ? 0 : 255) << bits;
    }
    // A PNG entry is taken as it is.
    const std::string png = pngOf(3, 2, 90);
    // The 14 bytes hold the header and the start of one entry; the loop then appends the PNG's
    // size and offset 22, so the PNG follows at once and must come back byte for byte.
    std::string ico("\0\0\1\0\1\0\3\2\0\0\1\0\x20\0", 14);
    for (std::uint32_t v : {static_cast<std::uint32_t>(png.size()), 22u})
        for (int i = 0; i < 4; ++i) ico.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    EXPECT_EQ(TwPngFromIconData(ico + png), png);

    // Damaged icons give nothing.
    const std::string good = iconFile(32, false);
    // Empty input, a bare header, a cut inside the 40-byte bitmap header (30 bytes), a cut inside
    // the pixel and mask data, and plain text each give no PNG.
    for (const std::string& bad : {std::string(), std::string("\0\0\1\0", 4), good.substr(0, 30),
                                   good.substr(0, good.size() - 20), std::string("not an icon at all")})
        EXPECT_FALSE(TwPngFromIconData(bad));
}

}  // namespace
