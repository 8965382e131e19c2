/*
 * Rewrites the theme's default.css from the site's settings and builds thumbnails.css. The text is
 * split into lines, and each rule finds a line by its marker comment to replace or remove it; a
 * theme without a marker keeps that part unchanged. TwRewriteStyleLines applies the rules in a
 * fixed order, and the order matters because a replacement can drop a marker that a later rule
 * looks for. The lines are then joined back with line feeds.
 */
#include "TwStyleSheets.h"

#include "TwNumbers.h"
#include "TwUtilities.h"

namespace {

using Lines = std::vector<wxString>;

// Only the first line containing the marker is found; later marked lines are left as they are.
Lines::iterator firstWith(Lines& lines, const char* marker) {
    for (auto line = lines.begin(); line != lines.end(); ++line)
        if (line->Contains(marker)) return line;
    return lines.end();
}

void replaceFirst(Lines& lines, const char* marker, const wxString& replacement) {
    const auto line = firstWith(lines, marker);
    if (line != lines.end()) *line = replacement;
}

void removeFirst(Lines& lines, const char* marker) {
    const auto line = firstWith(lines, marker);
    if (line != lines.end()) lines.erase(line);
}

void headerRule(Lines& lines, const TwSiteSettings& s, const TwStyleSheetImages& images) {
    // A hidden header removes the first line marked as the logo image.
    if (!s.showHeaderImage) {
        removeFirst(lines, "/* logo image */");
        return;
    }
    // The height changes only when a custom logo was actually written. Unlike the other rules,
    // every line marked with the header height is replaced.
    if (!s.headerImage || !images.headerHeight) return;
    for (wxString& line : lines)
        if (line.Contains("/* header height */"))
            line = wxString::Format("\theight:%dpx; /* header height */", *images.headerHeight);
}

void fontRules(Lines& lines, const TwSiteSettings& s) {
    // An empty family or "default" in any letter case keeps the theme's font.
    if (!s.fontFamily.empty() && s.fontFamily.CmpNoCase("default") != 0)
        replaceFirst(lines, "/* default font */", "\tfont-family:" + s.fontFamily + "; /* default font */");
    // Zero or a negative size keeps the theme's size.
    if (s.bodyFontSize > 0)
        replaceFirst(lines, "/* default font size */",
                     wxString::Format("\tfont-size:%dpx; /* default font size */", s.bodyFontSize));
    if (s.bodyFontColor)
        replaceFirst(lines, "/* default font color */",
                     "\tcolor:#" + TwUtilities::getHexColor(s.bodyFontColor) + "; /* default font color */");
}

void backgroundPlacementRule(Lines& lines, const TwSiteSettings& s) {
    // -1 keeps the theme's background placement. Values 0 to 2 select a repeat mode, so 1 writes
    // "repeat-x". 3 blanks the repeat line and sets the size to cover. Any higher value blanks the
    // repeat line only.
    if (s.bodyImageRepeat < 0) return;
    static const char* const kRepeat[] = {"repeat", "repeat-x", "repeat-y"};
    const wxString line = s.bodyImageRepeat <= 2
                              ? wxString::Format("\tbackground-repeat:%s; /* background repeat */",
                                                 kRepeat[s.bodyImageRepeat])
                              : wxString();
    replaceFirst(lines, "/* background repeat */", line);
    if (s.bodyImageRepeat == 3) replaceFirst(lines, "/* background size */", "\tbackground-size: cover;");
}

void backgroundImageRule(Lines& lines, const TwSiteSettings& s, const TwStyleSheetImages& images) {
    // A hidden background removes the first line marked as the background image.
    if (!s.showBackgroundImage) {
        removeFirst(lines, "/* background image */");
        return;
    }
    if (!s.bkImage || !images.customBackground) return;
    // Runs after the placement rule. The cover line written for 3 no longer carries the size
    // marker, so with 3 this finds no line to change unless the theme marks a second one.
    if (s.bodyImageRepeat >= 0) replaceFirst(lines, "/* background size */", "\tbackground-size: auto;");
}

}  // namespace

std::vector<wxString> TwSplitStyleLines(const wxString& css) {
    Lines lines;
    wxString line;
    // Every CR and every LF ends a line, so "a\r\nb" splits into "a", "", "b".
    for (const wxUniChar c : css) {
        if (c == '\n' || c == '\r') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

wxString TwJoinStyleLines(const std::vector<wxString>& lines) {
    wxString css;
    // A line feed goes before every line, so {"a", "b"} becomes "\na\nb".
    for (const wxString& line : lines) css += "\n" + line;
    return css;
}

wxString TwBackgroundFileName(const std::vector<wxString>& lines) {
    for (const wxString& line : lines)
        if (line.Contains("/* background image */")) return line.Contains(".jpg") ? "background.jpg" : "background.png";
    return "background.png";
}

void TwRewriteStyleLines(std::vector<wxString>& lines, const TwSiteSettings& s, const TwStyleSheetImages& images) {
    headerRule(lines, s, images);
    fontRules(lines, s);
    backgroundPlacementRule(lines, s);
    if (s.bodyBackgroundColor)
        replaceFirst(lines, "/* background color */",
                     "\tbackground-color:#" + TwUtilities::getHexColor(s.bodyBackgroundColor) +
                         "; /* background color */");
    // 0 keeps the theme's button size; other sizes are written by TwFormatFixed with 2 as its
    // precision argument.
    if (s.buttonFontSize != 0.0f)
        replaceFirst(lines, "/* button size */",
                     "\tfont-size:" + wxString(TwFormatFixed(s.buttonFontSize, 2)) + "em; /* button size */");
    backgroundImageRule(lines, s, images);
}

wxString TwThumbnailsCss(const TwSiteSettings& s) {
    // The list width allows 10px per column on top of each thumbnail; with the defaults, 7 * (150
    // + 10) = 1120px.
    return wxString::Format(
        "ul.thumb {\n\tmargin-left: auto;\n\tmargin-right: auto;\n\tlist-style: none;\n\tmargin: 0; padding: 0px;\n"
        "\twidth: %dpx;\n\t}\n\n"
        "ul.thumb li {\n\tmargin: 0;\n\tfloat: left;\n\tposition: relative;\n\twidth: %dpx;\n\theight: %dpx;\n\t}\n\n"
        "ul.thumb li img {\n\tdisplay: block;\n\tmargin-left: auto;\n\tmargin-right: auto;\n\tpadding: 0px;\n\t}\n",
        s.numberOfTableColumns * (s.thumbnailWidth + 10), s.thumbnailWidth, s.thumbnailHeight);
}
