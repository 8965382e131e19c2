// The text the generator produces: names, navigation, placeholders,
// thumbnail entries, pagers and style sheet rules.
#include "TwHtmlText.h"
#include "TwPageTemplates.h"
#include "TwPercentEncoding.h"
#include "TwStyleSheets.h"
#include "TwThumbnailEntry.h"
#include "TwThumbnailPage.h"

#include <gtest/gtest.h>

namespace {

// Builds settings that differ from the defaults only in the four show flags, so each navigation
// case depends on nothing but which pages are visible.
TwPageNames pagesShown(bool p1, bool p2, bool p3, bool p4) {
    TwSiteSettings settings;
    settings.showPage1 = p1;
    settings.showPage2 = p2;
    settings.showPage3 = p3;
    settings.showPage4 = p4;
    return TwEffectivePageNames(settings);
}

}  // namespace

// Each case gives the four show flags, the index of the current page counted among all four pages
// rather than the shown ones, and the whole expected list. In the last case only pages 2 and 4 are
// shown. Current 3 marks About, the second item. The gallery is the first shown page, so it takes
// index.html and keeps its Gallery label.
TEST(GeneratorMarkup, NavigationForOneToFourPages) {
    struct Case {
        std::array<bool, 4> shown;
        int current;
        const char* expected;
    };
    // Hidden pages leave no item at all, and only the current page's link gets class="selected". A
    // single shown page still gets a one-item list.
    const Case cases[] = {
        {{false, true, false, false}, 1, "<ul>\n<li><a class=\"selected\" href=\"index.html\">Gallery</a></li>\n</ul>"},
        {{true, true, false, false}, 0,
         "<ul>\n<li><a class=\"selected\" href=\"index.html\">Home</a></li>\n<li><a href=\"gallery.html\">Gallery</a></li>\n</ul>"},
        {{true, true, true, false}, 1,
         "<ul>\n<li><a href=\"index.html\">Home</a></li>\n<li><a class=\"selected\" href=\"gallery.html\">Gallery</a></li>\n"
         "<li><a href=\"contact.html\">Contact</a></li>\n</ul>"},
        {{true, true, true, true}, 3,
         "<ul>\n<li><a href=\"index.html\">Home</a></li>\n<li><a href=\"gallery.html\">Gallery</a></li>\n"
         "<li><a href=\"contact.html\">Contact</a></li>\n<li><a class=\"selected\" href=\"about.html\">About</a></li>\n</ul>"},
        {{false, true, false, true}, 3,
         "<ul>\n<li><a href=\"index.html\">Gallery</a></li>\n<li><a class=\"selected\" href=\"about.html\">About</a></li>\n</ul>"},
    };
    for (const Case& c : cases) {
        const TwPageNames pages = pagesShown(c.shown[0], c.shown[1], c.shown[2], c.shown[3]);
        EXPECT_EQ(TwNavigationBar(pages, c.current), c.expected);
    }
}

TEST(GeneratorMarkup, EffectivePageNames) {
    TwSiteSettings settings;
    settings.showPage1 = false;
    settings.showPage3 = true;
    TwPageNames pages = TwEffectivePageNames(settings);
    EXPECT_EQ(pages.fileName[1], "index.html");  // the first shown page becomes the home page
    EXPECT_EQ(pages.fileName[2], "contact.html");
    EXPECT_EQ(settings.page2FileName, "gallery.html");  // the settings keep their names

    // A configured name with folder parts is not used as written. The one starting with ../ falls
    // back to contact.html, and the one under sub/ comes out as about.html, so neither keeps its
    // folder part.
    settings.showPage1 = true;
    settings.page3FileName = "../../escape.html";
    settings.page4FileName = "sub/about.html";
    pages = TwEffectivePageNames(settings);
    EXPECT_EQ(pages.fileName[2], "contact.html");
    EXPECT_EQ(pages.fileName[3], "about.html");
}

// Only center, left and right give a paragraph with that text-align. Any other alignment, such as
// justify, gives an empty string. The ampersand in the logo text is passed through unescaped.
TEST(GeneratorMarkup, LogoTextAndTitles) {
    TwSiteSettings settings;
    settings.logoText = "Ann & Bo";
    const std::pair<const char*, const char*> cases[] = {
        {"center", "<p style=\"text-align:center;\">Ann & Bo</p>"},
        {"left", "<p style=\"text-align:left;\">Ann & Bo</p>"},
        {"right", "<p style=\"text-align:right;\">Ann & Bo</p>"},
        {"justify", ""},
    };
    for (const auto& [align, expected] : cases) {
        settings.logoTextAlignment = align;
        EXPECT_EQ(TwLogoTextMarkup(settings), expected) << align;
    }
    // An empty logo text also yields nothing, even with a valid alignment.
    settings.logoText.clear();
    settings.logoTextAlignment = "center";
    EXPECT_EQ(TwLogoTextMarkup(settings), "");

}

// Each placeholder escapes its value by what it is, wherever the theme puts
// it: the title is text, meta values are attributes, the owner's HTML texts
// go in as written.
TEST(GeneratorMarkup, PlaceholdersSayHowTheyAreEscaped) {
    // Every value carries at least one of &, <, >, a double quote or an apostrophe, so each
    // expected string shows which escaping its placeholder applied.
    TwSiteSettings settings;
    settings.title = "Tom & <Jerry>";
    settings.author = "Ann \"Bo\" <x>";
    settings.copyright = "(c) 'Ann'";
    settings.signature = "<b>Ann</b> & Bo";
    settings.contactinfo = "<a href=\"mailto:a@b\">mail</a>";
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"<title>%PAGETITLE%</title>", "<title>Tom &amp; &lt;Jerry&gt; - Q&amp;A</title>"},
        {"<meta name=\"description\" content=\"%DESCRIPTION%\">", "<meta name=\"description\" content=\"Q&amp;A\">"},
        {"<meta content=\"%AUTHOR%\">", "<meta content=\"Ann &quot;Bo&quot; &lt;x&gt;\">"},
        {"<p>%AUTHOR%</p>", "<p>Ann &quot;Bo&quot; &lt;x&gt;</p>"},
        {"<meta content=\"%COPYRIGHT%\">", "<meta content=\"(c) &#39;Ann&#39;\">"},
        {"<div>%SIGNATURE%</div>", "<div><b>Ann</b> & Bo</div>"},
        {"<div title=\"x\">%CONTACT%</div>", "<div title=\"x\"><a href=\"mailto:a@b\">mail</a></div>"},
        {"<p>%TITLE%</p>", "<p>%TITLE%</p>"},
    };
    for (const auto& c : cases) {
        // TwFillPagePlaceholders rewrites its first argument in place, so each case starts from a
        // fresh copy of the template text.
        wxString page = c.text;
        TwFillPagePlaceholders(page, settings, "Q&A");
        EXPECT_EQ(page, c.expected) << c.text;
    }
    // Url escaping percent-encodes the space, the double quote and each UTF-8 byte of é (C3 A9)
    // but keeps the slash. FromUTF8 makes é reach it as a decoded character rather than raw bytes.
    EXPECT_EQ(TwEscapeFor(TwEscape::Url, wxString::FromUTF8("fullsize/a b\"é.jpg")), "fullsize/a%20b%22%C3%A9.jpg");
    // Markup escaping returns its input unchanged.
    EXPECT_EQ(TwEscapeFor(TwEscape::Markup, "<i>&</i>"), "<i>&</i>");
}

// With an empty argument the viewer script loads the bundled colorbox/jquery.min.js. A given
// library URL takes its place in data-library, with & written as &amp; because it sits inside an
// attribute.
TEST(GeneratorMarkup, ColorBoxBlock) {
    EXPECT_EQ(TwColorBoxBlock(""), "<link media=\"screen\" rel=\"stylesheet\" href=\"colorbox/colorbox.css\" />\n"
                                   "<script defer src=\"colorbox/viewer.js\" data-library=\"colorbox/jquery.min.js\"></script>");
    EXPECT_TRUE(TwColorBoxBlock("https://cdn.example/ajax/libs/jquery/1.6.3/jquery.min.js?a=1&b=2")
                    .Contains("data-library=\"https://cdn.example/ajax/libs/jquery/1.6.3/jquery.min.js?a=1&amp;b=2\">"));
}

// Path encoding turns the spaces into %20, é into %C3%A9 and # into %23, and it keeps the slash.
// TwHtmlEscape covers all five of <, >, &, the double quote and the apostrophe.
TEST(GeneratorMarkup, FileNamesAndEscaping) {
    EXPECT_EQ(TwPercentEncodePath(wxString::FromUTF8("fullsize/Beach Day é#1.jpg")),
              "fullsize/Beach%20Day%20%C3%A9%231.jpg");
    EXPECT_EQ(TwHtmlEscape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    // TwReplacePlaceholder replaces every occurrence and applies the escaping named in its pair
    // wherever the placeholder sits, whether in text or in an attribute. The two runs differ only
    // in that kind.
    wxString text = "%X% <b title=\"%X%\">%X%</b>";
    TwReplacePlaceholder(text, {"%X%", TwEscape::Attribute}, "<i>");
    EXPECT_EQ(text, "&lt;i&gt; <b title=\"&lt;i&gt;\">&lt;i&gt;</b>");
    text = "%X% <b title=\"%X%\">%X%</b>";
    TwReplacePlaceholder(text, {"%X%", TwEscape::Markup}, "<i>");
    EXPECT_EQ(text, "<i> <b title=\"<i>\"><i></b>");
}

// Links and image sources keep only the file name under fullsize/ and thumbnails/, whatever folder
// the given paths name: /s/fullsize/Sunset.jpg and f/Two words.jpg both end up under fullsize/. A
// pop-up entry wraps the image in an anchor of class group1 whose title is the caption.
TEST(GeneratorMarkup, ThumbnailEntries) {
    const auto popUp = TwThumbnailEntry::initWithPathAndSize("/s/thumbnails/Sunset.jpg", wxString("/s/fullsize/Sunset.jpg"),
                                                             150, 120, true, "Sunset");
    EXPECT_EQ(popUp.getHTMLTag(), "<li><a class=\"group1\" href=\"fullsize/Sunset.jpg\" title=\"Sunset\" "
                                  "data-cbox-img-attrs=\"{&quot;alt&quot;:&quot;Sunset&quot;}\">"
                                  "<img alt=\"Sunset\" src=\"thumbnails/Sunset.jpg\" width=\"150\" height=\"120\"/></a></li>");
    // The lazy tag differs only by loading="lazy" placed before the closing />.
    EXPECT_EQ(popUp.getLazyHTMLTag(), "<li><a class=\"group1\" href=\"fullsize/Sunset.jpg\" title=\"Sunset\" "
                                      "data-cbox-img-attrs=\"{&quot;alt&quot;:&quot;Sunset&quot;}\">"
                                      "<img alt=\"Sunset\" src=\"thumbnails/Sunset.jpg\" width=\"150\" height=\"120\" "
                                      "loading=\"lazy\"/></a></li>");
    // Captions are escaped in the attributes, and once more as JSON for the viewer.
    const auto tricky = TwThumbnailEntry::initWithPathAndSize(
        "t/Two words.jpg", wxString("f/Two words.jpg"), 10, 10, true, "a<b \"c\" & d\\");
    EXPECT_EQ(tricky.getHTMLTag(), "<li><a class=\"group1\" href=\"fullsize/Two%20words.jpg\" title=\"a&lt;b &quot;c&quot; "
                                   "&amp; d\\\" data-cbox-img-attrs=\"{&quot;alt&quot;:&quot;a&lt;b \\&quot;c\\&quot; &amp; d\\\\&quot;}\">"
                                   "<img alt=\"a&lt;b &quot;c&quot; &amp; d\\\" src=\"thumbnails/Two%20words.jpg\" "
                                   "width=\"10\" height=\"10\"/></a></li>");

    // Without a caption: the photo's place in the site, else its file name.
    TwThumbnailOptions third;
    // With no caption and no full-size photo, number 3 and count 20 give the alt text Photo 3 of
    // 20. popUp false leaves out the anchor.
    third.number = 3;
    third.count = 20;
    EXPECT_EQ(TwThumbnailEntry::initWithPathAndSize("t/x.png", std::nullopt, 1, 1, false, "", third).getHTMLTag(),
              "<li><img alt=\"Photo 3 of 20\" src=\"thumbnails/x.png\" width=\"1\" height=\"1\"/></li>");
    // A caption wins over the position text.
    EXPECT_EQ(TwThumbnailEntry::initWithPathAndSize("t/x.png", std::nullopt, 1, 1, false, "Sunset").getHTMLTag(),
              "<li><img alt=\"Sunset\" src=\"thumbnails/x.png\" width=\"1\" height=\"1\"/></li>");
    // Without options or a caption, the alt falls back to the file name without its extension,
    // here x. A full-size path alone adds no link while popUp is false.
    EXPECT_EQ(TwThumbnailEntry::initWithPathAndSize("t/x.png", wxString("f/x.png"), 1, 1, false, "").getHTMLTag(),
              "<li><img alt=\"x\" src=\"thumbnails/x.png\" width=\"1\" height=\"1\"/></li>");
    // The viewer has nothing to open without a full-size photo.
    EXPECT_EQ(TwThumbnailEntry::initWithPathAndSize("t/x.png", std::nullopt, 1, 1, true, "").getHTMLTag(),
              "<li><img alt=\"x\" src=\"thumbnails/x.png\" width=\"1\" height=\"1\"/></li>");
}

// The details line is the photo's accessible description on the page and in
// the viewer, which shows it (data-details) under the caption.
TEST(GeneratorMarkup, ThumbnailEntriesWithDetails) {
    // The details text goes three ways: escaped into data-details on the anchor, as the target of
    // aria-describedby on the image, and into a hidden span after the image. The id
    // photo-details-2 is built from options.number.
    TwThumbnailOptions options;
    options.number = 2;
    options.count = 3;
    options.details = "1 May 2024, 08:00 - <Cam> & \"Co\"";
    const auto popUp = TwThumbnailEntry::initWithPathAndSize("t/a.jpg", wxString("f/a.jpg"), 1, 1, true, "Sea", options);
    EXPECT_EQ(popUp.getHTMLTag(),
              "<li><a class=\"group1\" href=\"fullsize/a.jpg\" title=\"Sea\" "
              "data-details=\"1 May 2024, 08:00 - &lt;Cam&gt; &amp; &quot;Co&quot;\" "
              "data-cbox-img-attrs=\"{&quot;alt&quot;:&quot;Sea&quot;}\">"
              "<img alt=\"Sea\" src=\"thumbnails/a.jpg\" aria-describedby=\"photo-details-2\" width=\"1\" height=\"1\"/>"
              "<span id=\"photo-details-2\" hidden>1 May 2024, 08:00 - &lt;Cam&gt; &amp; &quot;Co&quot;</span></a></li>");
    // In the lazy form loading="lazy" closes the img before the span, so the span still follows
    // the image.
    EXPECT_TRUE(popUp.getLazyHTMLTag().Contains("loading=\"lazy\"/><span id=\"photo-details-2\" hidden>"));
    // Without a link the span sits directly in the li, and the alt again comes from number and
    // count.
    const auto bare = TwThumbnailEntry::initWithPathAndSize("t/a.jpg", std::nullopt, 1, 1, false, "", options);
    EXPECT_EQ(bare.getHTMLTag(), "<li><img alt=\"Photo 2 of 3\" src=\"thumbnails/a.jpg\" aria-describedby=\"photo-details-2\" "
                                 "width=\"1\" height=\"1\"/><span id=\"photo-details-2\" hidden>1 May 2024, 08:00 - "
                                 "&lt;Cam&gt; &amp; &quot;Co&quot;</span></li>");
}

// The image srcset lists the thumbnail at its given width, 150w, and the large thumbnail at 300w,
// with sizes for narrow screens. The full-size files go into the viewer's JSON ordered by width,
// 640 before 1024, although they were given the other way round, with sizes 75vw.
TEST(GeneratorMarkup, ThumbnailEntriesOfferEveryWidth) {
    TwThumbnailOptions options;
    options.number = 1;
    options.count = 2;
    options.largeThumbnail = wxString("thumbnails/large/a b.jpg");
    options.fullSizes = {{"fullsize/a b.jpg", 1024}, {"fullsize/small/a b.jpg", 640}};
    const auto entry = TwThumbnailEntry::initWithPathAndSize("/s/thumbnails/a b.jpg", wxString("/s/fullsize/a b.jpg"),
                                                             150, 100, true, "");
    const auto offered = TwThumbnailEntry::initWithPathAndSize("/s/thumbnails/a b.jpg", wxString("/s/fullsize/a b.jpg"),
                                                               150, 100, true, "", options);
    // The title stays empty because it carries only the caption, while both alt texts use the
    // position Photo 1 of 2 taken from the options.
    EXPECT_EQ(offered.getHTMLTag(),
              "<li><a class=\"group1\" href=\"fullsize/a%20b.jpg\" title=\"\" data-cbox-img-attrs=\"{&quot;alt&quot;:"
              "&quot;Photo 1 of 2&quot;,&quot;srcset&quot;:&quot;fullsize/small/a%20b.jpg 640w, fullsize/a%20b.jpg 1024w&quot;,"
              "&quot;sizes&quot;:&quot;75vw&quot;}\"><img alt=\"Photo 1 of 2\" src=\"thumbnails/a%20b.jpg\" "
              "srcset=\"thumbnails/a%20b.jpg 150w, thumbnails/large/a%20b.jpg 300w\" "
              "sizes=\"(max-width: 720px) 33vw, 150px\" width=\"150\" height=\"100\"/></a></li>");
    // The same entry without options carries none of these attributes, so the two tags differ.
    EXPECT_NE(entry.getHTMLTag(), offered.getHTMLTag());
    // Two full-size files of the same width (a small photo): one candidate, no srcset.
    options.fullSizes = {{"fullsize/a.jpg", 500}, {"fullsize/small/a.jpg", 500}};
    // The check looks for 75vw, the sizes value that the viewer JSON carried alongside the
    // full-size srcset in the case above.
    EXPECT_FALSE(TwThumbnailEntry::initWithPathAndSize("t/a.jpg", wxString("f/a.jpg"), 1, 1, true, "", options)
                 .getHTMLTag()
                 .Contains("75vw"));
}

// Each case fixes the page's position and the neighbour names it was given. When a neighbour name
// is missing, the link is built from fileNumber: page 2 with no next gets gallery_3.html, and page
// 4 with no previous also gets gallery_3.html. A page that is both first and last gets only the
// clearing paragraph, without the leading newline.
TEST(GeneratorMarkup, PagerOfEveryPosition) {
    struct Case {
        bool first, last;
        int number;
        std::optional<wxString> previous, next;
        const char* pager;
    };
    const Case cases[] = {
        {true, true, 1, {}, {}, "<p style=\"clear:both\"></p>"},
        {true, false, 1, {}, wxString("gallery_2.html"), "\n<p style=\"clear:both\"><a href=\"gallery_2.html\">Next</a></p>"},
        {false, false, 2, wxString("gallery.html"), {},
         "\n<p style=\"clear:both\"><a href=\"gallery.html\">Previous</a> | <a href=\"gallery_3.html\">Next</a></p>"},
        {false, true, 4, {}, {}, "\n<p style=\"clear:both\"><a href=\"gallery_3.html\">Previous</a></p>"},
    };
    const auto entry = TwThumbnailEntry::initWithPathAndSize("t/a.jpg", std::nullopt, 1, 1, false, "");
    for (const Case& c : cases) {
        TwThumbnailPage page;
        page.isFirstFile = c.first;
        page.isLastFile = c.last;
        page.fileNumber = c.number;
        page.previousFileName = c.previous;
        page.nextFileName = c.next;
        page.addThumbnail(entry);
        page.htmlTemplate = wxString("<body>%THUMBNAILS%</body>");
        // %THUMBNAILS% becomes the thumbnails div, the thumbcontainer div, the ul with one line
        // per entry, the pager and the closing tags.
        EXPECT_EQ(page.newHTML(), wxString("<body><div class=\"thumbnails\">\n<div class=\"thumbcontainer\"><ul class=\"thumb\">\n") +
                                      entry.getHTMLTag() + "\n</ul>" + c.pager + "\n</div>\n</div>\n</body>");
    }
    // A page with no thumbnails replaces %THUMBNAILS% with nothing.
    TwThumbnailPage empty;
    empty.htmlTemplate = wxString("<body>%THUMBNAILS%</body>");
    EXPECT_EQ(empty.newHTML(), "<body></body>");
    // Without htmlTemplate set, the output still begins with <html><body> before the thumbnails
    // block.
    TwThumbnailPage bare;
    bare.isFirstFile = bare.isLastFile = true;
    bare.addThumbnail(entry);
    EXPECT_TRUE(bare.newHTML().StartsWith("<html><body><div class=\"thumbnails\">"));
    // With tableRows at 0, newHTML returns an empty string even though the page holds an entry.
    bare.tableRows = 0;
    EXPECT_EQ(bare.newHTML(), "");
}

// The sample has two background-image lines and two header-height lines. The expected output shows
// that lines are picked by their trailing comment, since the min-height line marked header height
// is rewritten just like the height line.
TEST(GeneratorMarkup, StyleSheetRules) {
    const wxString css =
        "body {\r\n"
        "\tfont-family: serif; /* default font */\n"
        "\tfont-size: 16px; /* default font size */\n"
        "\tcolor: #000; /* default font color */\n"
        "\tbackground-color: #FFF; /* background color */\n"
        "\tbackground-image: url(../images/background.jpg); /* background image */\n"
        "\tbackground-repeat: no-repeat; /* background repeat */\n"
        "\tbackground-size: cover; /* background size */\n"
        "\theight: 84px; /* header height */\n"
        "\tbackground-image: url(../images/logo.png); /* logo image */\n"
        "\tfont-size: 1.00em; /* button size */\n"
        "\tmin-height: 84px; /* header height */";
    std::vector<wxString> lines = TwSplitStyleLines(css);
    ASSERT_EQ(lines.size(), 13u);  // CR LF leaves an empty line between
    EXPECT_EQ(lines[1], "");
    // TwBackgroundFileName returns background.jpg, not the logo line's logo.png.
    EXPECT_EQ(TwBackgroundFileName(lines), "background.jpg");

    // Colour channels run from 0 to 1: 0.5 becomes 7F, that is 127 of 255, so the font colour is
    // #FF7F00, and {0, 0, 1} gives #0000FF. bodyImageRepeat 1 maps to repeat-x, and with it the
    // background-size line becomes auto without its comment.
    TwSiteSettings s;
    s.headerImage = std::string("png");
    s.fontFamily = "Georgia, serif";
    s.bodyFontSize = 14;
    s.bodyFontColor = TwColor{1.0, 0.5, 0.0};
    s.bodyBackgroundColor = TwColor{0.0, 0.0, 1.0};
    s.bodyImageRepeat = 1;
    s.buttonFontSize = 0.75f;
    s.bkImage = std::string("png");
    TwStyleSheetImages images;
    // headerHeight 100 replaces both header-height lines, the min-height one included, with
    // height:100px.
    images.headerHeight = 100;
    images.customBackground = true;
    TwRewriteStyleLines(lines, s, images);
    // Rewritten lines lose the space after the colon, while untouched ones keep it.
    // TwJoinStyleLines puts a newline before each line, so the result starts with one and the
    // empty line left by CR LF survives.
    EXPECT_EQ(TwJoinStyleLines(lines),
              "\nbody {\n"
              "\n"
              "\tfont-family:Georgia, serif; /* default font */\n"
              "\tfont-size:14px; /* default font size */\n"
              "\tcolor:#FF7F00; /* default font color */\n"
              "\tbackground-color:#0000FF; /* background color */\n"
              "\tbackground-image: url(../images/background.jpg); /* background image */\n"
              "\tbackground-repeat:repeat-x; /* background repeat */\n"
              "\tbackground-size: auto;\n"
              "\theight:100px; /* header height */\n"
              "\tbackground-image: url(../images/logo.png); /* logo image */\n"
              "\tfont-size:0.75em; /* button size */\n"
              "\theight:100px; /* header height */");

    // Cover stays for 3; switched-off pictures lose their lines; defaults change nothing.
    lines = TwSplitStyleLines(css);
    // Repeat 3 keeps cover but writes the line without its comment. With showHeaderImage off, the
    // logo image line is dropped.
    TwSiteSettings cover;
    cover.bodyImageRepeat = 3;
    cover.bkImage = std::string("png");
    cover.showHeaderImage = false;
    TwRewriteStyleLines(lines, cover, TwStyleSheetImages{std::nullopt, true});
    const wxString coverCss = TwJoinStyleLines(lines);
    EXPECT_TRUE(coverCss.Contains("\n\tbackground-size: cover;\n"));
    EXPECT_FALSE(coverCss.Contains("logo image"));
    EXPECT_TRUE(coverCss.Contains("\theight: 84px; /* header height */"));  // no custom header

    // With default settings apart from showBackgroundImage off, the only change is the loss of the
    // background image line, index 6 when the empty line is counted.
    lines = TwSplitStyleLines(css);
    TwSiteSettings plain;
    plain.showBackgroundImage = false;
    TwRewriteStyleLines(lines, plain, {});
    std::vector<wxString> expected = TwSplitStyleLines(css);
    expected.erase(expected.begin() + 6);
    EXPECT_EQ(lines, expected);
}

// Seven columns of 150-pixel thumbnails give a row 1120 pixels wide, 7 times 160, which is 10
// pixels more per column than the thumbnail width. Each li is the thumbnail's 150 by 120.
TEST(GeneratorMarkup, ThumbnailStyleSheet) {
    TwSiteSettings s;
    s.numberOfTableColumns = 7;
    s.thumbnailWidth = 150;
    s.thumbnailHeight = 120;
    const wxString css = TwThumbnailsCss(s);
    EXPECT_TRUE(css.StartsWith("ul.thumb {\n\tmargin-left: auto;\n"));
    EXPECT_TRUE(css.Contains("\twidth: 1120px;\n\t}\n\nul.thumb li {"));
    EXPECT_TRUE(css.Contains("\twidth: 150px;\n\theight: 120px;\n\t}\n\nul.thumb li img {"));
}
