// A small reader and writer for the RTF documents in which sites keep their
// text blocks. Only the plain text matters: formatting is dropped on
// reading and never produced on writing.
#pragma once

#include <string>
#include <string_view>

// The plain text of an RTF document, as UTF-8. Paragraph and line breaks
// become line feeds, tabs stay tabs; font and colour tables, pictures and
// other destinations are skipped. Damaged documents (truncated, unbalanced
// braces, unknown control words, binary data) give the text read so far.
// Data that is not RTF but valid UTF-8 is taken as plain text; anything else
// gives empty text.
std::string TwRtfToPlainText(std::string_view rtf);

// An RTF document whose plain text is the given UTF-8 text. Characters
// outside Windows-1252 are written as \u escapes; invalid UTF-8 bytes become
// U+FFFD. A carriage return (alone or before a line feed) is a line break.
std::string TwPlainTextToRtf(std::string_view utf8);
