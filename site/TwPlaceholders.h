// Every placeholder of the page templates with the escaping its value gets.
// Texts the site's owner types as HTML (tag line, footer, signature,
// contact, page texts) and markup the generator builds go in as written;
// the page title is plain text; values that themes place in meta
// attributes are escaped as attributes.
#pragma once

#include "TwHtmlText.h"

namespace TwPlaceholders {

inline constexpr TwPlaceholder kNavBar{"%NAVBAR%", TwEscape::Markup};
inline constexpr TwPlaceholder kFavicon{"%FAVICON%", TwEscape::Markup};
inline constexpr TwPlaceholder kPageTitle{"%PAGETITLE%", TwEscape::Text};
inline constexpr TwPlaceholder kDescription{"%DESCRIPTION%", TwEscape::Attribute};
inline constexpr TwPlaceholder kAuthor{"%AUTHOR%", TwEscape::Attribute};
inline constexpr TwPlaceholder kCopyright{"%COPYRIGHT%", TwEscape::Attribute};
inline constexpr TwPlaceholder kSignature{"%SIGNATURE%", TwEscape::Markup};
inline constexpr TwPlaceholder kContact{"%CONTACT%", TwEscape::Markup};
inline constexpr TwPlaceholder kColorBox{"%COLORBOX%", TwEscape::Markup};
inline constexpr TwPlaceholder kTagLine{"%TAGLINE%", TwEscape::Markup};
inline constexpr TwPlaceholder kFooter{"%FOOTER%", TwEscape::Markup};
inline constexpr TwPlaceholder kLogoText{"%LOGOTEXT%", TwEscape::Markup};
inline constexpr TwPlaceholder kStyles{"%STYLES%", TwEscape::Markup};
inline constexpr TwPlaceholder kContent{"%CONTENT%", TwEscape::Markup};
inline constexpr TwPlaceholder kThumbnails{"%THUMBNAILS%", TwEscape::Markup};

}  // namespace TwPlaceholders
