#include "HtmlTagTable.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "HtmlText.h"

namespace preview {

namespace {

constexpr std::u16string_view kTagTexts[] = {
    u"<br", u"<i", u"</i", u"<b", u"</b", u"<strong", u"</strong", u"<u", u"</u", u"<a", u"</a",
    u"<small", u"</small", u"<big", u"</big", u"<center", u"</center", u"<p", u"<font", u"</font",
    u"<img", u"<h1", u"</h1", u"<div", u"</div", u"<hr", u"<table", u"</table", u"<tr", u"</tr",
    u"<td", u"</td", u"<h2", u"</h2", u"<h3", u"</h3", u"<pre", u"</pre", u"<input", u"<ul", u"<ol",
    u"<li", u"</ul", u"</ol", u"<sub", u"</sub", u"<sup", u"</sup", u"<strike", u"</strike",
    u"<select", u"</select", u"<option", u"<textarea", u"</textarea", u"<th", u"</th", u"<form",
    u"</form", u"<blockquote", u"</blockquote", u"</p",
};
static_assert(std::size(kTagTexts) == kHtmlTagCount);

bool EndsTagName(std::u16string_view text, std::size_t pos) {
  return pos >= text.size() || IsHtmlSpace(text[pos]) || text[pos] == u'>' || text[pos] == u'/';
}

// The longest name of the table ("blockquote"), and the code of a character that may
// stand in a name: letters (either case) 1 to 26, digits 27 to 36; 0 for any other.
constexpr std::size_t kLongestName = 10;
int NameCode(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - u'a' + 1;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 1;
  if (c >= u'0' && c <= u'9') return c - u'0' + 27;
  return 0;
}

// The entries' numbers, as MatchHtmlTag reads a name, with their tags, sorted.
const std::vector<std::pair<std::uint64_t, int>>& SortedEntryKeys() {
  static const std::vector<std::pair<std::uint64_t, int>> keys = [] {
    std::vector<std::pair<std::uint64_t, int>> made;
    for (int tag = 0; tag < kHtmlTagCount; ++tag) {
      const std::u16string_view entry = kTagTexts[tag];
      const bool closing = entry.size() > 1 && entry[1] == u'/';
      std::uint64_t key = 0;
      for (char16_t c : entry.substr(closing ? 2 : 1)) key = key << 6 | static_cast<std::uint64_t>(NameCode(c));
      made.emplace_back(key << 1 | (closing ? 1u : 0u), tag);
    }
    std::sort(made.begin(), made.end());
    return made;
  }();
  return keys;
}

}  // namespace

std::u16string_view HtmlTagText(HtmlTag tag) { return kTagTexts[tag]; }

std::size_t PastTagEnd(std::u16string_view text, std::size_t from) {
  const std::size_t bracket = text.find(u'>', from < text.size() ? from : text.size());
  return bracket == std::u16string_view::npos ? text.size() : bracket + 1;
}

bool HtmlTextAt(std::u16string_view text, std::size_t pos, std::u16string_view prefix) {
  return pos <= text.size() && HtmlStartsWithIgnoringCase(text.substr(pos), prefix);
}

HtmlTag MatchHtmlTag(std::u16string_view text, std::size_t pos) {
  // At most one entry can match: the one whose name (after "<" or "</") is the name
  // that ends at the first white space, ">", "/" or the end of the text. The name is
  // read once into a number (six bits a character, one for the "/") and looked up
  // among the entries' numbers, sorted once: the scans of a page ask at every "<".
  if (pos >= text.size() || text[pos] != u'<') return kNotATag;
  std::size_t at = pos + 1;
  const bool closing = at < text.size() && text[at] == u'/';
  if (closing) ++at;
  std::uint64_t key = 0;
  for (std::size_t length = 0; !EndsTagName(text, at); ++at, ++length) {
    const int code = NameCode(text[at]);
    if (code == 0 || length == kLongestName) return kNotATag;
    key = key << 6 | static_cast<std::uint64_t>(code);
  }
  key = key << 1 | (closing ? 1u : 0u);
  const auto& entries = SortedEntryKeys();
  const auto found = std::lower_bound(entries.begin(), entries.end(), std::pair<std::uint64_t, int>{key, -1});
  return found != entries.end() && found->first == key ? static_cast<HtmlTag>(found->second) : kNotATag;
}

}  // namespace preview
