/*
 * Defines every key of a site's stored dictionary as a rule, with a writer that puts the key from
 * a TwSite and a reader that applies a present value back. The rules are built once into a static
 * table in a fixed order. Saving runs each rule's write, and loading runs read only for keys the
 * dictionary holds. Loading then calls keepPathsInsideSiteFolder, which clears a stored outputDir
 * other than the site's folder and trims saveInfo. Single-key editing finds a rule by key, accepts
 * only Value keys, and checks typed text with the rule's parse, using form to describe what fits.
 */
#include "TwSiteSerializer.h"

#include "TwImageExportSettingsSerializer.h"
#include "TwNumbers.h"
#include "TwResources.h"
#include "TwSafePaths.h"
#include "TwSiteFolder.h"
#include "TwStoredValues.h"
#include "TwThemeDictionary.h"
#include "TwUtilities.h"

#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using S = TwSiteSettings;
using Kind = TwSiteSerializer::KeyKind;

// Used for genuisSize, so clampedInt accepts every int and the reader only needs a whole number.
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

// A value typed by the user: the text to store, or none when it does not fit.
using TextParse = std::function<std::optional<std::string>(const std::string&)>;

// One row of the rule table. Some writers skip the key when the field is unset. read is called
// only when the key is present, and must leave the field unchanged when the value is of the wrong
// kind. parse and form are filled only through typed. checkValueForKey then shows the form with
// every check.
struct KeyRule {
    const char* key;
    Kind kind;
    std::function<void(const TwSite&, TwPlistValue&)> write;
    std::function<void(TwSite&, const TwPlistValue&)> read;  // the key is present
    // Value keys typed by the user: what fits and how to say it. No parse:
    // any text fits.
    TextParse parse = {};
    std::function<std::string()> form = {};
};

// Takes the rule by value and returns the copy with parse and form filled, so the builders can be
// chained, as in choiceOf(textSetting(...), ...).
KeyRule typed(KeyRule rule, TextParse parse, std::function<std::string()> form) {
    rule.parse = std::move(parse);
    rule.form = std::move(form);
    return rule;
}

// Casts to unsigned char before tolower, because a negative char such as a UTF-8 byte is undefined
// behaviour for tolower. Only single bytes are changed.
std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Case-insensitive: "YES" gives "1", "False" gives "0", and "maybe" gives none. The result matches
// what flagText writes.
std::optional<std::string> parseFlag(const std::string& text) {
    const std::string word = lowered(text);
    if (word == "yes" || word == "true" || word == "1") return "1";
    if (word == "no" || word == "false" || word == "0") return "0";
    return std::nullopt;
}
std::string flagForm() { return "yes or no"; }

// Any whole number fits; the store's reading rules then bring it into the
// key's range, and the stored value is shown back.
std::optional<std::string> parseWholeNumber(const std::string& text) {
    const auto number = TwParseInteger(text);
    if (!number) return std::nullopt;
    return std::to_string(*number);
}
std::string wholeNumberForm() { return "a whole number"; }

// choices is called on each check rather than once, so lists read from disk or the theme
// dictionary reflect their current content. Matching is exact and case-sensitive.
TextParse oneOf(std::function<std::vector<std::string>()> choices) {
    return [=](const std::string& text) -> std::optional<std::string> {
        for (const std::string& choice : choices())
            if (text == choice) return text;
        return std::nullopt;
    };
}
// For choices {"left", "center", "right"} this gives: one of: "left" "center" "right".
std::function<std::string()> oneOfForm(std::function<std::vector<std::string>()> choices) {
    return [=] {
        std::string form = "one of:";
        for (const std::string& choice : choices()) form += " \"" + choice + "\"";
        return form;
    };
}
KeyRule choiceOf(KeyRule rule, std::function<std::vector<std::string>()> choices) {
    return typed(std::move(rule), oneOf(choices), oneOfForm(choices));
}

// Both ends are included. numbersFrom(-1, 3) gives "-1", "0", "1", "2", "3", and lo greater than
// hi gives an empty list.
std::vector<std::string> numbersFrom(int lo, int hi) {
    std::vector<std::string> numbers;
    for (int n = lo; n <= hi; ++n) numbers.push_back(std::to_string(n));
    return numbers;
}

// Six hexadecimal digits, with or without "#" in front; stored without it.
std::optional<std::string> parseColour(const std::string& text) {
    // A single leading "#" is dropped before counting. "#ff8800" becomes "FF8800", while "#fff"
    // and "##ff8800" are rejected.
    const std::string digits = !text.empty() && text.front() == '#' ? text.substr(1) : text;
    if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::nullopt;
    std::string upper = digits;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}
std::string colourForm() { return "a colour as six hexadecimal digits RRGGBB, for example FF8800 or #ff8800"; }


// Numbers and flags are written as plist strings, not plist integers. The readers go through
// TwStoredInteger and TwStoredBool.
TwPlistValue numberText(long long value) { return TwPlistValue::string(std::to_string(value)); }
TwPlistValue flagText(bool value) { return TwPlistValue::string(std::string(value ? "1" : "0")); }

// Values outside lo..hi become below or above.
int bounded(int value, int lo, int hi, int below, int above) {
    // For thumbnailWidth (1..2000, below 150, above 2000), 0 becomes 150, 5000 becomes 2000 and
    // 300 stays 300.
    if (value < lo) return below;
    if (value > hi) return above;
    return value;
}

// Only scalar kinds convert to text. A dictionary, array or data value gives none, and the text
// readers then leave the field unchanged.
std::optional<wxString> storedText(const TwPlistValue& value) {
    switch (value.type()) {
        case TwPlistValue::Type::String:
        case TwPlistValue::Type::Integer:
        case TwPlistValue::Type::Real:
        case TwPlistValue::Type::Boolean:
            return value.asWxString();
        default:
            return std::nullopt;
    }
}

// Typed text may be any whole number. The range is applied only when the reader runs, so
// setValueForKey("thumbnailWidth", "99999") stores 2000. The writer always writes, so valueForKey
// shows the clamped result.
KeyRule intSetting(const char* key, int S::*field, int lo, int hi, int below, int above) {
    return typed({key, Kind::Value,
                  [=](const TwSite& site, TwPlistValue& d) { d.set(key, numberText(site.settings().*field)); },
                  [=](TwSite& site, const TwPlistValue& v) {
                      if (auto n = TwStoredInteger(v))
                          site.settings().*field = bounded(*n, lo, hi, below, above);
                  }},
                 parseWholeNumber, wholeNumberForm);
}
// Out-of-range values snap to the nearest end. For numberOfTableRows (1..10000), 0 becomes 1.
KeyRule clampedInt(const char* key, int S::*field, int lo, int hi) { return intSetting(key, field, lo, hi, lo, hi); }
// A choice among lo..hi; anything else is the default.
KeyRule choiceInt(const char* key, int S::*field, int lo, int hi, int fallback) {
    // For pageOneImageOption (0..2, fallback 1), a stored 7 or -3 becomes 1. Typed text must be
    // exactly "0", "1" or "2", because choiceOf replaces the whole-number parse.
    return choiceOf(intSetting(key, field, lo, hi, fallback, fallback), [=] { return numbersFrom(lo, hi); });
}

enum class FlagRule { IntegerValue, BooleanValue };

// IntegerValue keys discard the TwStoredBool result and use TwStoredInteger, so any nonzero number
// is true. BooleanValue keys use TwStoredBool alone. When neither gives a value, the field is
// unchanged.
KeyRule flagSetting(const char* key, bool S::*field, FlagRule rule) {
    return typed({key, Kind::Value,
            [=](const TwSite& site, TwPlistValue& d) { d.set(key, flagText(site.settings().*field)); },
            [=](TwSite& site, const TwPlistValue& v) {
                std::optional<bool> flag = TwStoredBool(v);
                if (rule == FlagRule::IntegerValue) {
                    const auto number = TwStoredInteger(v);
                    flag = number ? std::optional<bool>(*number != 0) : std::nullopt;
                }
                if (flag) site.settings().*field = *flag;
            }},
                 parseFlag, flagForm);
}

using TextCheck = std::function<wxString(const wxString&)>;

// There is no parse, so any typed text fits. When check is given, it replaces the text on every
// read, from the file and from typed text alike. For example, a page file name is swapped for its
// fallback.
KeyRule textSetting(const char* key, wxString S::*field, TextCheck check = {}) {
    return {key, Kind::Value,
            [=](const TwSite& site, TwPlistValue& d) { d.set(key, site.settings().*field); },
            [=](TwSite& site, const TwPlistValue& v) {
                if (auto text = storedText(v)) site.settings().*field = check ? check(*text) : *text;
            }};
}

// An unset colour writes no key, so a missing key on reading leaves the field as it is. Only
// string values are read.
KeyRule colourSetting(const char* key, std::optional<TwColor> S::*field) {
    return typed({key, Kind::Value,
            [=](const TwSite& site, TwPlistValue& d) {
                if (const auto& colour = site.settings().*field) d.set(key, TwUtilities::getHexColor(colour));
            },
            [=](TwSite& site, const TwPlistValue& v) {
                if (v.isString()) site.settings().*field = TwUtilities::getColorFromHexString(v.asWxString());
            }},
                 parseColour, colourForm);
}

// Structured, so it is never set from typed text. Only a Data value is taken, as its raw bytes.
KeyRule rtfSetting(const char* key, S::RtfData S::*field) {
    return {key, Kind::Structured,
            [=](const TwSite& site, TwPlistValue& d) {
                if (const auto& rtf = site.settings().*field) d.set(key, TwPlistValue::data(*rtf));
            },
            [=](TwSite& site, const TwPlistValue& v) {
                if (v.type() == TwPlistValue::Type::Data) site.settings().*field = v.rawBytes();
            }};
}

// A Data value that TwPngFromImageData cannot read logs a warning and keeps the field's previous
// image.
KeyRule imageSetting(const char* key, TwPngData S::*field) {
    return {key, Kind::Structured,
            [=](const TwSite& site, TwPlistValue& d) {
                if (const auto& png = site.settings().*field) d.set(key, TwPlistValue::data(*png));
            },
            [=](TwSite& site, const TwPlistValue& v) {
                if (v.type() != TwPlistValue::Type::Data) return;
                if (TwPngData png = TwPngFromImageData(v.rawBytes()))
                    site.settings().*field = std::move(png);
                else
                    wxLogWarning("Site \"%s\": the stored image %s is not readable", site.name(), key);
            }};
}

// A style folder of the shipped pop-up viewer, else "Default".
wxString checkedColorBoxTheme(const wxString& name) {
    // The name must be one path component that names a directory under themes/colorbox. This
    // rejects "../x" and "a/b". The error_code overload turns file-system errors into a plain
    // false instead of an exception.
    const std::string utf8(name.utf8_str());
    std::error_code ec;
    if (TwIsSinglePathComponent(utf8) && fs::is_directory(TwResources::path("themes/colorbox") / utf8, ec))
        return name;
    return S::kDefaultColorBoxTheme;
}

// Whole-string match, compiled once. "index.html" and "a-b_c.htm" fit, but "a b.html", "x/y.html"
// and "index.HTML" do not, and neither does "index" because the extension is case-sensitive and
// required.
bool isPageFileName(const std::string& name) {
    static const std::regex allowed("[A-Za-z0-9._-]+\\.html?");
    return std::regex_match(name, allowed);
}

TextCheck pageFileName(const wxString& fallback) {
    // The fallback is copied into the lambda, so it outlives the caller's argument.
    return [fallback](const wxString& name) { return isPageFileName(std::string(name.utf8_str())) ? name : fallback; };
}

// The same test is applied twice. Typed text that fails is rejected by checkValueForKey. A stored
// value that fails is replaced by the fallback on read, for example "my page.html" becomes
// "index.html" for page1FileName.
KeyRule pageFileSetting(const char* key, wxString S::*field, const wxString& fallback) {
    return typed(
        textSetting(key, field, pageFileName(fallback)),
        [](const std::string& text) { return isPageFileName(text) ? std::optional<std::string>(text) : std::nullopt; },
        [] { return std::string("a file name of letters, digits, \".\", \"_\" or \"-\" ending in .html or .htm"); });
}

// An error opening or advancing the iterator ends the loop with what was found so far. Only
// directories are listed, and they are sorted so the accepted form is listed in a fixed order.
std::vector<std::string> colorBoxThemes() {
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(TwResources::path("themes/colorbox"), ec);
         !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> themeNames() {
    std::vector<std::string> names;
    for (const wxString& name : TwThemeDictionary::getArrayOfNames()) names.emplace_back(name.utf8_str());
    return names;
}

// Unlike the settings rules, this goes through the TwSite getter and setter, so the setter can
// apply its own handling.
KeyRule siteText(const char* key, const wxString& (TwSite::*get)() const,
                 void (TwSite::*set)(const wxString&)) {
    return {key, Kind::Value, [=](const TwSite& site, TwPlistValue& d) { d.set(key, (site.*get)()); },
            [=](TwSite& site, const TwPlistValue& v) {
                if (auto text = storedText(v)) (site.*set)(*text);
            }};
}

// Takes keys "image<N>" with string values and orders them by N numerically. With image10, image2
// and image1, the order is 1, 2, 10. "image", "imagex" and "image-3" are skipped because character
// five must be a digit. stable_sort keeps dictionary order among equal numbers.
std::vector<wxString> imagesInOrder(const TwPlistValue& images) {
    std::vector<std::pair<long long, wxString>> numbered;
    for (const auto& [key, value] : images.entries()) {
        if (key.rfind("image", 0) != 0 || !value.isString()) continue;
        const auto number = TwParseInteger(std::string_view(key).substr(5));
        if (!number || key.size() == 5 || !std::isdigit(static_cast<unsigned char>(key[5]))) continue;
        // Photo names become paths inside the library: one name, no folders.
        if (!TwIsSinglePathComponent(value.rawBytes())) continue;
        numbered.emplace_back(*number, value.asWxString());
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<wxString> names;
    for (auto& entry : numbered) names.push_back(std::move(entry.second));
    return names;
}

// The table order is both the write order and the read order. galleryName comes first, so warnings
// logged by later readers use the name just loaded. The path check needs the name and outputDir
// together, so it runs only after all reads.
std::vector<KeyRule> makeRules() {
    std::vector<KeyRule> rules;
    rules.push_back({"galleryName", Kind::Name,
                     [](const TwSite& site, TwPlistValue& d) { d.set("galleryName", site.name()); },
                     [](TwSite& site, const TwPlistValue& v) {
                         // A non-text value or a name that sanitises to empty keeps the current
                         // name. Kind Name makes setValueForKey refuse this key, so a rename has
                         // to go elsewhere.
                         const auto text = storedText(v);
                         const auto cleaned = TwUtilities::sanitizeFileNameString(text);
                         if (cleaned && !cleaned->empty()) site.setName(*cleaned);
                     }});
    rules.push_back(choiceInt("pageOneImageOption", &S::pageOneImageOption, 0, 2, 1));
    rules.push_back(choiceInt("pageThreeImageOption", &S::pageThreeImageOption, 0, 2, 1));
    rules.push_back(choiceInt("pageFourImageOption", &S::pageFourImageOption, 0, 2, 1));
    // A width below 1 falls back to 150, not to 1, while a width above 2000 becomes 2000.
    rules.push_back(intSetting("thumbnailWidth", &S::thumbnailWidth, 1, 2000, 150, 2000));
    rules.push_back(intSetting("thumbnailHeight", &S::thumbnailHeight, 1, 2000, 150, 2000));
    rules.push_back(clampedInt("numberOfTableRows", &S::numberOfTableRows, 1, 10000));
    rules.push_back(clampedInt("numberOfTableColumns", &S::numberOfTableColumns, 1, 10000));
    rules.push_back(flagSetting("popUpImages", &S::popUpImages, FlagRule::BooleanValue));
    rules.push_back(flagSetting("showPhotoDetails", &S::showPhotoDetails, FlagRule::BooleanValue));
    rules.push_back(flagSetting("captionsFromPhotos", &S::captionsFromPhotos, FlagRule::BooleanValue));
    rules.push_back(flagSetting("page1linktoGallery", &S::page1linktoGallery, FlagRule::IntegerValue));
    rules.push_back(flagSetting("page1showThumbnails", &S::page1showThumbnails, FlagRule::IntegerValue));
    rules.push_back(flagSetting("page4ImageorWidget", &S::page4ImageorWidget, FlagRule::IntegerValue));
    rules.push_back(flagSetting("page3ImageorWidget", &S::page3ImageorWidget, FlagRule::IntegerValue));
    rules.push_back(flagSetting("uploadFullSizeImages", &S::uploadFullSizeImages, FlagRule::BooleanValue));
    rules.push_back(flagSetting("bestQualityPhotos", &S::bestQualityPhotos, FlagRule::BooleanValue));
    rules.push_back(flagSetting("authorCopyrightInPhotos", &S::authorCopyrightInPhotos, FlagRule::BooleanValue));
    rules.push_back(flagSetting("showPage1", &S::showPage1, FlagRule::BooleanValue));
    rules.push_back(flagSetting("showPage2", &S::showPage2, FlagRule::BooleanValue));
    rules.push_back(flagSetting("showPage3", &S::showPage3, FlagRule::BooleanValue));
    rules.push_back(flagSetting("showPage4", &S::showPage4, FlagRule::BooleanValue));
    rules.push_back(choiceInt("page1Layout", &S::page1Layout, 0, 1, 0));
    rules.push_back(choiceInt("page2Layout", &S::page2Layout, 0, 1, 0));
    rules.push_back(choiceInt("page3Layout", &S::page3Layout, 0, 1, 0));
    rules.push_back(choiceInt("page4Layout", &S::page4Layout, 0, 1, 0));
    // No range is applied here. Whatever whole number is read goes straight to setSlug.
    rules.push_back(typed({"slug", Kind::Value,
                           [](const TwSite& site, TwPlistValue& d) { d.set("slug", numberText(site.slug())); },
                           [](TwSite& site, const TwPlistValue& v) {
                               if (auto n = TwStoredInteger(v)) site.setSlug(*n);
                           }},
                          parseWholeNumber, wholeNumberForm));
    rules.push_back(flagSetting("showHeaderImage", &S::showHeaderImage, FlagRule::IntegerValue));
    rules.push_back(flagSetting("showBackgroundImage", &S::showBackgroundImage, FlagRule::IntegerValue));
    // The stored key "genuisSize" differs from the field name. Renaming the key would stop
    // existing files from loading this value.
    rules.push_back(clampedInt("genuisSize", &S::genuisSizeIndex, kIntMin, kIntMax));
    rules.push_back(clampedInt("bodyFontSize", &S::bodyFontSize, -1, 200));
    // Written with six decimals, so 1.5 becomes "1.500000", and read clamped to 0..10. Typed text
    // passes through as typed once it parses as a finite number, so "25" is accepted and stored as
    // 10.
    rules.push_back(typed({"buttonFontSize", Kind::Value,
                     [](const TwSite& site, TwPlistValue& d) {
                         const float size = site.settings().buttonFontSize;
                         d.set("buttonFontSize", TwPlistValue::string(TwFormatFixed(size, 6)));
                     },
                     [](TwSite& site, const TwPlistValue& v) {
                         if (auto size = TwStoredDouble(v))
                             site.settings().buttonFontSize = static_cast<float>(std::clamp(*size, 0.0, 10.0));
                     }},
                          [](const std::string& text) -> std::optional<std::string> {
                              const auto size = TwParseDouble(text);
                              if (!size || !std::isfinite(*size)) return std::nullopt;
                              return text;
                          },
                          [] { return std::string("a number such as 1.5"); }));
    // Choices -1..3. Any other stored number becomes -1.
    rules.push_back(choiceInt("bodyImageRepeat", &S::bodyImageRepeat, -1, 3, -1));
    rules.push_back(choiceInt("thumbnailGeniusSize", &S::thumbnailGeniusSize, 0, 2, 0));
    rules.push_back(colourSetting("buttonFontColor", &S::buttonFontColor));
    rules.push_back(colourSetting("bodyBackgroundColor", &S::bodyBackgroundColor));
    rules.push_back(colourSetting("bodyFontColor", &S::bodyFontColor));
    rules.push_back(textSetting("bkImageName", &S::bkImageName));
    rules.push_back(textSetting("headerImageName", &S::headerImageName));
    rules.push_back(textSetting("favImageName", &S::favImageName));
    rules.push_back(textSetting("favIconName", &S::favIconName));
    rules.push_back(siteText("skybinUserName", &TwSite::skybinUserName, &TwSite::setSkybinUserName));
    rules.push_back(siteText("skybinURLSlug", &TwSite::skybinURLSlug, &TwSite::setSkybinURLSlug));
    // Written only when set, so sites bound to the hosting service keep their dictionary.
    rules.push_back({"publishTo", Kind::Value,
                     [](const TwSite& site, TwPlistValue& d) {
                         if (!site.publishTo().empty()) d.set("publishTo", site.publishTo());
                     },
                     [](TwSite& site, const TwPlistValue& v) {
                         if (auto text = storedText(v)) site.setPublishTo(text->Strip(wxString::both));
                     }});
    // Checked against the site's own folder once the name is known.
    rules.push_back(textSetting("outputDir", &S::outputDir));
    // Typed text must name a known theme. A stored value is taken as is, because textSetting has
    // no check here.
    rules.push_back(choiceOf(textSetting("themeName", &S::themeName), themeNames));
    rules.push_back(pageFileSetting("page1FileName", &S::page1FileName, "index.html"));
    rules.push_back(pageFileSetting("page2FileName", &S::page2FileName, "gallery.html"));
    rules.push_back(pageFileSetting("page3FileName", &S::page3FileName, "contact.html"));
    rules.push_back(pageFileSetting("page4FileName", &S::page4FileName, "about.html"));
    rules.push_back(textSetting("page1ImageName", &S::page1ImageName));
    rules.push_back(textSetting("page2ImageName", &S::page2ImageName));
    rules.push_back(textSetting("page3ImageName", &S::page3ImageName));
    rules.push_back(textSetting("page4ImageName", &S::page4ImageName));
    // Checked both ways: typed text must match a colorbox folder, and a stored name without one
    // becomes the default.
    rules.push_back(choiceOf(textSetting("colorBoxTheme", &S::colorBoxTheme, checkedColorBoxTheme), colorBoxThemes));
    rules.push_back(textSetting("page1Title", &S::page1Title));
    rules.push_back(textSetting("page2Title", &S::page2Title));
    rules.push_back(textSetting("page3Title", &S::page3Title));
    rules.push_back(textSetting("page4Title", &S::page4Title));
    rules.push_back(rtfSetting("page1Block1", &S::page1Block1));
    rules.push_back(rtfSetting("page1Block2", &S::page1Block2));
    rules.push_back(rtfSetting("page2Block1", &S::page2Block1));
    rules.push_back(rtfSetting("page2Block2", &S::page2Block2));
    rules.push_back(rtfSetting("page3Block1", &S::page3Block1));
    rules.push_back(rtfSetting("page3Block2", &S::page3Block2));
    rules.push_back(rtfSetting("page4Block1", &S::page4Block1));
    rules.push_back(rtfSetting("page4Block2", &S::page4Block2));
    rules.push_back(textSetting("tagLine", &S::tagLine));
    rules.push_back(textSetting("footer", &S::footer));
    rules.push_back(textSetting("imageEffect", &S::imageEffect));
    rules.push_back(textSetting("title", &S::title));
    rules.push_back(textSetting("author", &S::author));
    rules.push_back(textSetting("copyright", &S::copyright));
    rules.push_back(textSetting("signature", &S::signature));
    rules.push_back(textSetting("contactinfo", &S::contactinfo));
    // Only a dictionary is kept. keepPathsInsideSiteFolder then trims its file entries after all
    // keys are read.
    rules.push_back({"saveInfo", Kind::Structured,
                     [](const TwSite& site, TwPlistValue& d) {
                         const TwPlistValue& saveInfo = site.settings().saveInfo;
                         if (saveInfo.isDictionary()) d.set("saveInfo", saveInfo);
                     },
                     [](TwSite& site, const TwPlistValue& v) {
                         if (v.isDictionary()) site.settings().saveInfo = v;
                     }});
    rules.push_back(textSetting("logoText", &S::logoText));
    // Typed text must be "left", "center" or "right". A stored value is not checked on read.
    rules.push_back(choiceOf(textSetting("logoTextAlignment", &S::logoTextAlignment),
                             [] { return std::vector<std::string>{"left", "center", "right"}; }));
    rules.push_back(textSetting("page3Widget", &S::page3Widget));
    rules.push_back(textSetting("page4Widget", &S::page4Widget));
    rules.push_back(textSetting("fontFamily", &S::fontFamily));
    rules.push_back(imageSetting("bkImage", &S::bkImage));
    rules.push_back(imageSetting("favIcon", &S::favIcon));
    rules.push_back(imageSetting("page1Image", &S::page1Image));
    rules.push_back(imageSetting("page2Image", &S::page2Image));
    rules.push_back(imageSetting("page3Image", &S::page3Image));
    rules.push_back(imageSetting("page4Image", &S::page4Image));
    rules.push_back(imageSetting("headerImage", &S::headerImage));
    // The only number written as a plist integer rather than a string. It is read clamped to
    // 0..1000.
    rules.push_back(typed({"page1thumbnailRows", Kind::Value,
                     [](const TwSite& site, TwPlistValue& d) {
                         d.set("page1thumbnailRows", TwPlistValue::integer(site.settings().Page1thumbRows));
                     },
                     [](TwSite& site, const TwPlistValue& v) {
                         if (auto n = TwStoredInteger(v))
                             site.settings().Page1thumbRows = std::clamp(*n, 0, 1000);
                     }},
                          parseWholeNumber, wholeNumberForm));
    // The value is passed on without a type check. Handling of a non-dictionary is left to the
    // export settings serializer.
    rules.push_back({"fullSizeExportSettings", Kind::Structured,
                     [](const TwSite& site, TwPlistValue& d) {
                         d.set("fullSizeExportSettings",
                               TwImageExportSettingsSerializer::newDictionaryFromTwExportSettings(
                                   site.settings().fullSizeExportSettings));
                     },
                     [](TwSite& site, const TwPlistValue& v) {
                         TwImageExportSettingsSerializer::setTwExportSettingsFromDictionary(
                             v, site.settings().fullSizeExportSettings);
                     }});
    // Names are written 1-based in list order, image1 to imageN. On read, each valid name goes to
    // addImage in numeric order, and the current list is not cleared here.
    rules.push_back({"images", Kind::Structured,
                     [](const TwSite& site, TwPlistValue& d) {
                         TwPlistValue images = TwPlistValue::dictionary();
                         for (std::size_t i = 0; i < site.images().size(); ++i)
                             images.set("image" + std::to_string(i + 1), site.images()[i]);
                         d.set("images", std::move(images));
                     },
                     [](TwSite& site, const TwPlistValue& v) {
                         if (!v.isDictionary()) return;
                         for (const wxString& name : imagesInOrder(v)) site.addImage(name);
                     }});
    // Caption keys are the image names as UTF-8. On read, non-string captions are dropped, and the
    // rest replace the site's captions through one setImageCaptions call.
    rules.push_back({"imageCaptions", Kind::Structured,
                     [](const TwSite& site, TwPlistValue& d) {
                         TwPlistValue captions = TwPlistValue::dictionary();
                         for (const auto& [name, caption] : site.imageCaptions())
                             captions.set(std::string(name.utf8_str()), caption);
                         d.set("imageCaptions", std::move(captions));
                     },
                     [](TwSite& site, const TwPlistValue& v) {
                         if (!v.isDictionary()) return;
                         std::map<wxString, wxString> captions;
                         for (const auto& [name, caption] : v.entries()) {
                             if (caption.isString()) captions[wxString::FromUTF8(name)] = caption.asWxString();
                         }
                         site.setImageCaptions(captions);
                     }});
    return rules;
}

const std::vector<KeyRule>& rules() {
    // Built on first use. Initialising a function-local static is thread-safe, and pointers from
    // ruleFor stay valid for the rest of the run.
    static const std::vector<KeyRule> table = makeRules();
    return table;
}

// Linear scan returning the first rule whose key matches exactly. Unknown keys give nullptr.
const KeyRule* ruleFor(const std::string& key) {
    for (const KeyRule& rule : rules()) {
        if (key == rule.key) return &rule;
    }
    return nullptr;
}

// Stored paths are used only when they are the site's own: outputDir must
// be Sites/<name>, and saveInfo may only list files inside it.
void keepPathsInsideSiteFolder(TwSite& site) {
    // Trailing slashes are removed before comparing, but a lone "/" is kept. For example,
    // "Sites/Trip/" and "Sites/Trip" compare equal after lexically_normal. When the site has no
    // folder, any stored outputDir is cleared.
    S& settings = site.settings();
    const fs::path folder = site.siteFolder();
    if (!settings.outputDir.empty()) {
        wxString stored = settings.outputDir;
        while (stored.length() > 1 && stored.EndsWith("/")) stored.RemoveLast();
        if (folder.empty() || TwStringToPath(stored).lexically_normal() != folder.lexically_normal()) {
            wxLogWarning("Site \"%s\": ignoring the output folder %s, it is not the site's folder",
                         site.name(), settings.outputDir);
            settings.outputDir.clear();
        }
    }
    TwKeepSaveInfoInside(settings.saveInfo, folder);
}

}  // namespace

// Writers that skip unset fields leave those keys out, such as colours, RTF blocks, images and an
// empty publishTo.
TwPlistValue TwSiteSerializer::newDictionaryFromSite(const TwSite& site) {
    TwPlistValue dictionary = TwPlistValue::dictionary();
    for (const KeyRule& rule : rules()) rule.write(site, dictionary);
    return dictionary;
}

// Keys missing from the dictionary leave their fields as they were. The path check runs once,
// after every reader, because it needs both the loaded name and outputDir.
void TwSiteSerializer::setSiteFromDictionary(const TwPlistValue& dictionary, TwSite& site) {
    if (!dictionary.isDictionary()) return;
    for (const KeyRule& rule : rules()) {
        if (const TwPlistValue* value = dictionary.find(rule.key)) rule.read(site, *value);
    }
    keepPathsInsideSiteFolder(site);
}

TwSiteSerializer::KeyKind TwSiteSerializer::kindOfKey(const std::string& key) {
    const KeyRule* rule = ruleFor(key);
    return rule ? rule->kind : KeyKind::Unknown;
}

// The text is wrapped as a plist string so it goes through the same reader as the file. This
// returns true even when the reader ignores the text, as with a non-number for an int key. The
// path check then runs again, so an outputDir other than the site's folder is cleared.
bool TwSiteSerializer::setValueForKey(TwSite& site, const std::string& key, const wxString& text) {
    const KeyRule* rule = ruleFor(key);
    if (!rule || rule->kind != KeyKind::Value) return false;
    rule->read(site, TwPlistValue::string(text));
    keepPathsInsideSiteFolder(site);
    return true;
}

// Unknown and non-Value keys give no stored text and an empty form. A rule without parse accepts
// the text unchanged with an empty form. Otherwise the form is always filled, whether or not the
// text fits.
TwSiteSerializer::ValueCheck TwSiteSerializer::checkValueForKey(const std::string& key, const wxString& text) {
    const KeyRule* rule = ruleFor(key);
    if (!rule || rule->kind != KeyKind::Value) return {};
    const std::string utf8(text.utf8_str());
    if (!rule->parse) return {text, {}};
    const std::optional<std::string> stored = rule->parse(utf8);
    return {stored ? std::optional<wxString>(wxString::FromUTF8(*stored)) : std::nullopt, rule->form()};
}

// Runs the one writer on a scratch dictionary. A Value key that the writer skips, such as an unset
// colour or an empty publishTo, gives an empty string rather than none. None means the key is
// unknown or not a Value key.
std::optional<wxString> TwSiteSerializer::valueForKey(const TwSite& site, const std::string& key) {
    const KeyRule* rule = ruleFor(key);
    if (!rule || rule->kind != KeyKind::Value) return std::nullopt;
    TwPlistValue dictionary = TwPlistValue::dictionary();
    rule->write(site, dictionary);
    const TwPlistValue* value = dictionary.find(key);
    return value ? value->asWxString() : wxString();
}
