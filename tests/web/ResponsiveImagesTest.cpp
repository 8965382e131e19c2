// Every size a generated page offers exists: each candidate of a srcset (on
// thumbnails and in the viewer's image attributes) is a file of the site with
// the width the page states, and width and height give the thumbnail's size.
#include "GeneratorFixture.h"

#include <regex>

namespace fs = std::filesystem;

namespace {

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string unescaped(std::string text) {
    for (const auto& [entity, c] : std::vector<std::pair<std::string, std::string>>{
             {"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + c.size()))
            text.replace(at, entity.size(), c);
    }
    return text;
}

// "a.jpg 150w, b.jpg 300w" as (file, width) pairs.
std::vector<std::pair<std::string, int>> candidates(const std::string& srcset) {
    std::vector<std::pair<std::string, int>> list;
    static const std::regex candidate(R"(\s*([^\s,]+)\s+(\d+)w\s*(,|$))");
    for (std::sregex_iterator it(srcset.begin(), srcset.end(), candidate), end; it != end; ++it)
        list.emplace_back(percentDecoded((*it)[1]), std::stoi((*it)[2]));
    return list;
}

}  // namespace

class ResponsiveImages : public GeneratorFixture {};

TEST_F(ResponsiveImages, EverySrcsetCandidateExistsWithItsWidth) {
    TwSite site("Sizes");
    TwSiteSettings& s = site.settings();
    s.themeName = "Portfolio";
    s.popUpImages = true;
    s.uploadFullSizeImages = true;
    s.thumbnailWidth = 120;
    s.thumbnailHeight = 90;
    s.numberOfTableColumns = 2;
    s.numberOfTableRows = 3;
    std::vector<TwSitePhotoRef> records = photos(3, 1600, 1000);
    records.push_back({wxString::FromUTF8("Small é #1.jpg"), photo("Small é #1.jpg", 400, 300), {}});
    ASSERT_EQ(generate(site, records).status, TwSiteGenerationResult::Status::Done);
    const fs::path folder = folderOf(site);

    const std::string gallery = page(site, "gallery.html");
    static const std::regex srcsetAttribute(R"(srcset=\"([^\"]*)\")");
    static const std::regex viewerSrcset(R"(&quot;srcset&quot;:&quot;(.*?)&quot;)");
    int thumbnailSets = 0, viewerSets = 0;
    auto check = [&](const std::string& srcset, int& sets) {
        ++sets;
        const auto list = candidates(unescaped(srcset));
        EXPECT_EQ(list.size(), 2u) << srcset;
        for (const auto& [file, width] : list) {
            ASSERT_TRUE(fs::is_regular_file(folder / file)) << file;
            EXPECT_EQ(sizeOf(folder / file).first, width) << file;
        }
    };
    for (std::sregex_iterator it(gallery.begin(), gallery.end(), srcsetAttribute), end; it != end; ++it)
        check((*it)[1], thumbnailSets);
    for (std::sregex_iterator it(gallery.begin(), gallery.end(), viewerSrcset), end; it != end; ++it)
        check((*it)[1], viewerSets);
    EXPECT_EQ(thumbnailSets, 4);
    // The small photo fits phones as it is: the viewer has one width of it.
    EXPECT_EQ(viewerSets, 3);

    // Thumbnails state their size; the first row loads at once, the rest lazily.
    static const std::regex image(R"(<img alt=\"([^\"]*)\" src=\"([^\"]*)\"[^>]* width=\"(\d+)\" height=\"(\d+)\"([^>]*)/>)");
    std::vector<std::string> alts, lazy;
    for (std::sregex_iterator it(gallery.begin(), gallery.end(), image), end; it != end; ++it) {
        const fs::path file = folder / percentDecoded((*it)[2]);
        EXPECT_EQ(sizeOf(file), std::make_pair(std::stoi((*it)[3]), std::stoi((*it)[4]))) << file;
        alts.push_back((*it)[1]);
        lazy.push_back((*it)[5].str().find("loading=\"lazy\"") != std::string::npos ? "lazy" : "eager");
    }
    EXPECT_EQ(alts, (std::vector<std::string>{"Photo 1 of 4", "Photo 2 of 4", "Photo 3 of 4", "Photo 4 of 4"}));
    EXPECT_EQ(lazy, (std::vector<std::string>{"eager", "eager", "lazy", "lazy"}));
}
