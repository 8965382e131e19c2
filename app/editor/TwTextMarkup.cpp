/*
 * Holds the two fixed tag lists of the large text editor and the function that wraps a selection
 * in a tag. Each list is built once, on its first call, and returned by reference.
 */
#include "TwTextMarkup.h"

#include <algorithm>

const std::vector<TwMarkupTag>& TwMarkupButtons() {
    static const std::vector<TwMarkupTag> tags = {
        {"Italic", "<i>", "</i>"},
        {"Bold", "<b>", "</b>"},
        {"Link", "<a href=\"\">", "</a>"},
        {"Left", "<div style=\"text-align: left;\">", "</div>"},
        {"Center", "<div style=\"text-align: center;\">", "</div>"},
        {"Right", "<div style=\"text-align: right;\">", "</div>"},
    };
    return tags;
}

const std::vector<TwMarkupTag>& TwMarkupTagChoices() {
    static const std::vector<TwMarkupTag> tags = {
        {"<h1>", "<h1>", "</h1>"},
        {"<h2>", "<h2>", "</h2>"},
        {"<h3>", "<h3>", "</h3>"},
        {"<h4>", "<h4>", "</h4>"},
        {"<p>", "<p>", "</p>"},
        {"<div>", "<div>", "</div>"},
        {"<ul> - Unordered List", "\n<ul>\n<li>", "</li>\n</ul>\n"},
        {"<ol> - Ordered List", "\n<ol>\n<li>", "</li>\n</ol>\n"},
        {"<q> - Quote", "<q>", "</q>"},
    };
    return tags;
}

TwWrappedText TwWrapSelection(const wxString& text, long from, long to, const TwMarkupTag& tag) {
    const long length = static_cast<long>(text.length());
    // Positions past the end are clamped to the length, e.g. 99 in "abc" becomes 3, so Left and
    // Mid stay within the text.
    from = std::clamp(from, 0L, length);
    to = std::clamp(to, 0L, length);
    if (to < from) std::swap(from, to);
    TwWrappedText wrapped;
    // E.g. "abc" with from 2 and to 1 is put in order as 1 to 2, and with the Bold tag it becomes
    // a<b>b</b>c.
    wrapped.text = text.Left(static_cast<std::size_t>(from)) + tag.start +
                   text.Mid(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)) + tag.end +
                   text.Mid(static_cast<std::size_t>(to));
    // The selection moves past the start text and keeps its length: 1 + 3 gives 4 to 5 in that
    // example.
    wrapped.selectionStart = from + static_cast<long>(tag.start.length());
    wrapped.selectionEnd = wrapped.selectionStart + (to - from);
    return wrapped;
}
