#pragma once
// A text's lines made fit for a text window that lays out each line whole: a line
// longer than a bound is broken into display lines, after a space, ',', ';' or '>'
// near the bound where there is one, else at the bound itself (never between the
// two halves of a surrogate pair). Every character stays, in order; only where a
// line was broken does the text gain a line break.

#include <cstddef>
#include <string>
#include <string_view>

namespace preview {

// `text` with no line longer than `longest` characters (at least 2); its own line
// breaks (CR, LF, CR LF) are kept as they are, the added ones are `lineBreak`.
std::u16string BreakLongLines(std::u16string_view text, size_t longest, std::u16string_view lineBreak = u"\r\n");

}  // namespace preview
