/*
 * Maps the settings editor's pop-up items to stored values and back, and applies its text rules.
 * Each mapping turns an out-of-range item or an unknown value into a fixed fallback instead of
 * failing. The item lists are built once as function-local statics.
 */
#include "TwSettingsChoices.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace TwSettingsChoices {

namespace {

constexpr std::array<float, 7> kButtonSizes = {0.0f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 2.5f};
constexpr int kSmallestBodySize = 9;
constexpr int kLargestBodySize = 18;
constexpr std::size_t kLongestTabLabel = 10;

// Any item outside 0..count-1, negative ones included, becomes 0.
int clampItem(int item, std::size_t count) { return item >= 0 && static_cast<std::size_t>(item) < count ? item : 0; }

}  // namespace

const std::vector<wxString>& backgroundPlacements() {
    static const std::vector<wxString> items = {"Default", "Repeat", "Repeat Horizontal", "Repeat Vertical",
                                                "Large Image"};
    return items;
}

int backgroundPlacementItem(int bodyImageRepeat) {
    // Stored -1 is item 0 (Default) and 3 is item 4 (Large Image); 7 gives 8, which is out of
    // range, so item 0.
    return clampItem(bodyImageRepeat + 1, backgroundPlacements().size());
}

// Item 0 and any out-of-range item give -1.
int bodyImageRepeatForItem(int item) { return clampItem(item, backgroundPlacements().size()) - 1; }

const std::vector<wxString>& fontFamilies() {
    static const std::vector<wxString> items = {"Default",     "Arial",         "Arial Black",    "Comic Sans MS",
                                                "Courier New", "Georgia",       "Impact",         "Lucida Grande",
                                                "Times New Roman", "Trebuchet MS", "Verdana"};
    return items;
}

std::vector<wxString> fontItemsFor(const wxString& family, int* selected) {
    std::vector<wxString> items = fontFamilies();
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const wxString& item) { return item.CmpNoCase(family) == 0; });
    if (found != items.end()) {
        *selected = static_cast<int>(found - items.begin());
    } else if (family.empty()) {
        *selected = 0;
    } else {
        // A family not in the list, such as "Helvetica", is appended as a twelfth item and
        // selected, so the stored value is shown instead of lost.
        items.push_back(family);
        *selected = static_cast<int>(items.size()) - 1;
    }
    return items;
}

const std::vector<wxString>& bodyFontSizes() {
    static const std::vector<wxString> items = [] {
        std::vector<wxString> list = {"Body, default"};
        for (int size = kSmallestBodySize; size <= kLargestBodySize; ++size)
            list.push_back(wxString::Format("Body, %dpx", size));
        return list;
    }();
    return items;
}

int bodyFontSizeItem(int bodyFontSize) {
    // Sizes 9..18 map to items 1..10 (size - 8); item 0 stands for the default.
    return bodyFontSize >= kSmallestBodySize && bodyFontSize <= kLargestBodySize ? bodyFontSize - 8 : 0;
}

int bodyFontSizeForItem(int item) {
    item = clampItem(item, bodyFontSizes().size());
    // Item 5 gives 13; item 0 and any out-of-range item give -1.
    return item == 0 ? -1 : item + 8;
}

const std::vector<wxString>& buttonSizes() {
    static const std::vector<wxString> items = {"Button, default", "Button, .5em", "Button, .75em", "Button, 1em",
                                                "Button, 1.5em",   "Button, 2em",  "Button, 2.5em"};
    return items;
}

int buttonSizeItem(float buttonFontSize) {
    // kButtonSizes runs parallel to buttonSizes(), so the found index is the label's item. The
    // match must be exact, so 1.25 falls back to item 0.
    const auto found = std::find(kButtonSizes.begin(), kButtonSizes.end(), buttonFontSize);
    return found == kButtonSizes.end() ? 0 : static_cast<int>(found - kButtonSizes.begin());
}

float buttonSizeForItem(int item) { return kButtonSizes[static_cast<std::size_t>(clampItem(item, kButtonSizes.size()))]; }

const std::vector<wxString>& thumbnailSizes() {
    static const std::vector<wxString> items = {"Genius Size", "Small", "Large"};
    return items;
}

const std::vector<wxString>& pageLayouts() {
    static const std::vector<wxString> items = {"Left/Right", "Top/Bottom"};
    return items;
}

int logoAlignmentItem(const wxString& alignment) {
    static const std::vector<wxString> items = {"left", "center", "right"};
    const auto found = std::find(items.begin(), items.end(), alignment.Lower());
    // The stored value is compared lowercased; anything unknown selects center.
    return found == items.end() ? 1 : static_cast<int>(found - items.begin());
}

wxString logoAlignmentForItem(int item) {
    switch (item) {
        case 0: return "left";
        case 2: return "right";
        // Every item other than 0 and 2, out-of-range ones included, stores center.
        default: return "center";
    }
}

int itemMatching(const std::vector<wxString>& items, const wxString& value) {
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const wxString& item) { return item.CmpNoCase(value) == 0; });
    return found == items.end() ? 0 : static_cast<int>(found - items.begin());
}

wxString clipTitle(const wxString& title, int maxCharacters) {
    // A limit below 1 is raised to 1, so a title keeps at least its first character.
    const std::size_t limit = static_cast<std::size_t>(std::max(maxCharacters, 1));
    return title.length() > limit ? title.Left(limit) : title;
}

wxString tabLabel(const wxString& title) {
    // A 10-character title stays whole; an 11-character one becomes its first 10 characters plus
    // "...".
    return title.length() > kLongestTabLabel ? title.Left(kLongestTabLabel) + "..." : title;
}

int committedNumber(const wxString& text, int minimum, int maximum) {
    const std::string digits(text.utf8_str());
    // errno is cleared because strtoll only sets it on overflow, and a leftover value would be
    // read as one.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, 10);
    // With no digits strtoll consumes nothing, and 0 is used. So with a range of 1..10, "abc"
    // commits 1 and "42abc" commits 10.
    if (end == digits.c_str()) value = 0;
    // An overflowing number stays at the extreme of its sign, which the clamp turns into minimum
    // or maximum.
    if (errno == ERANGE) value = value < 0 ? LLONG_MIN : LLONG_MAX;
    return static_cast<int>(std::clamp<long long>(value, minimum, maximum));
}

wxString effectIconName(const wxString& effectName) {
    static const std::vector<std::pair<wxString, wxString>> icons = {
        {"25 Years Old", "thumbnail_25.png"},      {"50 Years Old", "thumbnail_50.png"},
        {"75 Years Old", "thumbnail_75.png"},      {"Sharpen", "thumbnail_sharpen.png"},
        {"Punchy", "thumbnail_punchy.png"},        {"Zombie-ize", "thumbnail_zombie-ize.png"},
        {"Saturate", "thumbnail_saturate.png"},    {"Toy Camera", "thumbnail_toy-camera.png"},
        {"Lomography", "thumbnail_lomography.png"}, {"Sepia", "thumbnail_sepia.png"},
        {"Pixelate", "thumbnail_pixelate.png"},    {"Brighten", "thumbnail_brighten.png"}};
    for (const auto& [name, icon] : icons)
        if (name == effectName) return icon;
    return "thumbnail_none.png";
}

}  // namespace TwSettingsChoices
