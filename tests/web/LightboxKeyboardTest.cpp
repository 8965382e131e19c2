// The lightbox with the keyboard alone, on a small generated site served
// from loopback: Tab reaches a photo, Enter opens it, the arrows move to the
// next and previous photo, Tab stays inside, Escape closes it and focus
// returns to the photo; the viewer says which photo it shows.
#include "GeneratorFixture.h"
#include "WebCheckSupport.h"

#include "TwRtf.h"

#include <iostream>


class LightboxKeyboard : public GeneratorFixture {};

TEST_F(LightboxKeyboard, OpenNextPreviousCloseAndFocusReturns) {
    if (const std::string missing = web_check::prepare(); !missing.empty()) GTEST_SKIP() << missing;
    TwSite site("Keyboard");
    TwSiteSettings& s = site.settings();
    s.themeName = "Portfolio";
    s.popUpImages = true;
    s.uploadFullSizeImages = true;
    s.page1Block1 = TwPlainTextToRtf("<p>Welcome.</p>");
    std::vector<TwSitePhotoRef> records = photos(4, 1200, 800);
    site.setCaptionForImageName("photo1.jpg", wxString("Harbour at dawn"));
    ASSERT_EQ(generate(site, records).status, TwSiteGenerationResult::Status::Done);

    const std::filesystem::path reports = web_check::reportFolder("lightbox-keyboard");
    const auto [code, output] = web_check::checkSite(
        "--serve " + web_check::quoted(folderOf(site).string()) + " " + web_check::quoted(reports.string()) +
            " --pages gallery.html --keyboard gallery.html",
        120);
    EXPECT_EQ(code, 0) << output;
    EXPECT_NE(output.find("ok Escape closes and returns focus"), std::string::npos) << output;
    EXPECT_NE(output.find("ok Right arrow shows fullsize/photo1.jpg (\"Photo 2 of 4: Harbour at dawn\")"),
              std::string::npos)
        << output;
    std::cout << output;
}
