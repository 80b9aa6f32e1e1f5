#pragma once
// Character references of recovered HTML. Both functions work on the whole string,
// embedded NULs included, and never make it longer.

#include <string>
#include <string_view>

namespace preview {

// Decodes named entities (case-sensitive, in the table's order), the two bare
// characters U+0097 and U+00A0, and decimal references "&#65;" in place. Unknown
// entities stay as written. Returns the text.
std::u16string& DecodeHtmlEntities(std::u16string& text);

// An attribute's value as a browser reads it: its character references decoded once,
// decimal "&#46;" and hexadecimal "&#x2E;" (the ";" may be left out), and the named
// ones a path or address writes ("&amp;", "&period;", "&sol;" ...) with their ";";
// other names stay as written. A reference to no character (0, a surrogate, past
// U+10FFFF) reads as U+FFFD, and one of 128 to 159 as the Windows-1252 character
// browsers give it.
std::u16string DecodeHtmlAttributeValue(std::u16string_view value);

// Repairs UTF-8 read as single-byte text: U+00C2 followed by U+00A0..U+00BF, or U+00C3 followed by U+0080..U+00BF,
// becomes the one character U+00A0..U+00FF that the pair encodes (96 pairs).
std::u16string& DecodeUtf8Latin1(std::u16string& text);

}  // namespace preview
