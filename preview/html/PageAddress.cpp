#include "PageAddress.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "HtmlText.h"

namespace preview {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
char16_t UpperLetter(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
bool IsControl(std::uint32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// As a browser takes an address from an attribute: C0 controls and spaces around it
// go, and tabs and line breaks inside it are dropped.
std::u16string Cleaned(std::u16string_view written) {
  while (!written.empty() && written.front() <= u' ') written.remove_prefix(1);
  while (!written.empty() && written.back() <= u' ') written.remove_suffix(1);
  std::u16string text;
  text.reserve(written.size());
  for (char16_t c : written)
    if (c != u'\t' && c != u'\n' && c != u'\r') text += c;
  return text;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The text with its escapes ("%20", "%C3%A9") read once as the UTF-8 characters
// they stand for; nothing when an escape is broken, a sequence is not UTF-8 in its
// shortest form ("%C0%AE" is no dot), or any character is a control character.
std::optional<std::u16string> Unescaped(std::u16string_view text) {
  std::u16string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != u'%') {
      if (IsControl(text[i])) return std::nullopt;
      plain += text[i++];
      continue;
    }
    std::uint32_t code = 0;
    int following = -1, length = 0;
    do {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      const auto byte = static_cast<std::uint32_t>(high * 16 + low);
      i += 3;
      if (following < 0) {
        following = byte < 0x80 ? 0 : (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : -1;
        if (following < 0) return std::nullopt;
        length = following + 1;
        code = following == 0 ? byte : byte & (0x3Fu >> following);
      } else {
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (byte & 0x3F);
        --following;
      }
      if (following > 0 && (i >= text.size() || text[i] != u'%')) return std::nullopt;
    } while (following > 0);
    constexpr std::uint32_t kLeastOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeastOfLength[length] || IsControl(code) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return std::nullopt;
    if (code >= 0x10000) {
      plain += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      plain += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      plain += static_cast<char16_t>(code);
    }
  }
  return plain;
}

// One name of a path taken as the file systems take it: "." stays, ".." goes up
// (never above the root), an empty name is a doubled separator, and dots and spaces
// at a name's end are not part of it.
void FoldName(std::vector<std::u16string>& names, std::u16string_view name) {
  if (name == u"..") {
    if (!names.empty()) names.pop_back();
    return;
  }
  while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
  if (!name.empty()) names.emplace_back(name);
}

void FoldPath(std::vector<std::u16string>& names, std::u16string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find_first_of(u"/\\", start);
    if (end == std::u16string_view::npos) end = path.size();
    FoldName(names, path.substr(start, end - start));
    start = end + 1;
  }
}

// "X:" or "X|" followed by a separator or the end: a drive letter.
bool StartsWithDriveLetter(std::u16string_view path) {
  return path.size() >= 2 && IsAsciiLetter(path[0]) && (path[1] == u':' || path[1] == u'|') &&
         (path.size() == 2 || path[2] == u'/');
}

// Where the page lies: the drive's letter (0: none) and the names of its path.
struct PageLocation {
  char16_t letter = 0;
  std::vector<std::u16string> names;
};

PageLocation LocationOf(std::u16string_view pageUrl) {
  PageLocation page;
  if (!IsRecoveredUrl(pageUrl)) return page;
  std::u16string_view path = pageUrl.substr(kRecoveredScheme.size());
  if (StartsWithDriveLetter(path)) {
    page.letter = UpperLetter(path[0]);
    path.remove_prefix(2);
  }
  if (const std::optional<std::u16string> plain = Unescaped(path)) FoldPath(page.names, *plain);
  return page;
}

// The scheme an address begins with ("http", "file", a drive's letter), or empty.
std::u16string_view SchemeOf(std::u16string_view text) {
  if (text.empty() || !IsAsciiLetter(text[0])) return {};
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u':') return text.substr(0, i);
    if (!(IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.')) return {};
  }
  return {};
}

void AppendEscapedName(std::u16string& url, std::u16string_view name) {
  for (char16_t c : name) {
    switch (c) {
      case u'%': url += u"%25"; break;
      case u'?': url += u"%3F"; break;
      case u'#': url += u"%23"; break;
      // No name of the drive holds these; escaped, a first name never reads as a drive's letter.
      case u':': url += u"%3A"; break;
      case u'|': url += u"%7C"; break;
      default: url += c; break;
    }
  }
}

// "\??\C:\x" and "file:///??/UNC/": the system's object namespace, which reaches every
// drive and share; told before "?" is taken for the start of a query.
bool NamesObjectNamespace(std::u16string_view text) {
  if (HtmlStartsWithIgnoringCase(text, u"file:")) text.remove_prefix(5);
  while (text.starts_with(u'/')) text.remove_prefix(1);
  return text.starts_with(u"?\?/");
}

PageAddress LeftOut(LeftOutReason reason) {
  PageAddress address;
  address.leftOut = reason;
  return address;
}

}  // namespace

std::u16string_view LeftOutText(LeftOutReason reason) {
  switch (reason) {
    case LeftOutReason::kNoFile: return u"naming no file";
    case LeftOutReason::kElsewhere: return u"not on the drive being recovered";
    case LeftOutReason::kWeb: return u"on the web";
    case LeftOutReason::kNotFound: return u"not found by the scan";
    case LeftOutReason::kNotCopied: return u"not copied from the drive";
    case LeftOutReason::kPastPageShare: return u"past what the preview copies for one page";
    case LeftOutReason::kNotAPicture: return u"not a picture the preview can show";
    case LeftOutReason::kNoDecoder: return u"not decoded, as the preview could not start a decoder";
    default: return u"";
  }
}

std::u16string LeftOutSummary(std::span<const int> countsByReason) {
  std::u16string summary;
  for (std::size_t reason = 1; reason < countsByReason.size(); ++reason) {
    const int count = countsByReason[reason];
    if (count <= 0) continue;
    summary += summary.empty() ? u"Pictures left out: " : u", ";
    for (char c : std::to_string(count)) summary += static_cast<char16_t>(c);
    summary += u' ';
    summary += LeftOutText(static_cast<LeftOutReason>(reason));
  }
  if (!summary.empty()) summary += u'.';
  return summary;
}

bool IsRecoveredUrl(std::u16string_view url) { return HtmlStartsWithIgnoringCase(url, kRecoveredScheme); }

std::u16string RecoveredUrlOf(const std::vector<std::u16string>& names, char16_t driveLetter) {
  std::u16string url(kRecoveredScheme);
  if (driveLetter != 0) {
    url += UpperLetter(driveLetter);
    url += u":/";
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) url += u'/';
    AppendEscapedName(url, names[i]);
  }
  return url;
}

PageAddress DecidePageAddress(std::u16string_view written, std::u16string_view pageUrl) {
  const PageLocation page = LocationOf(pageUrl);
  std::u16string text = Cleaned(written);
  std::replace(text.begin(), text.end(), u'\\', u'/');
  if (NamesObjectNamespace(text)) return LeftOut(LeftOutReason::kElsewhere);
  // What follows "#" or "?" names a part of the file or asks its server: no file.
  text.erase(std::min(text.find(u'#'), text.size()));
  text.erase(std::min(text.find(u'?'), text.size()));
  if (text.empty()) {
    // "#top" or "": the page itself.
    if (Cleaned(written).empty() || page.names.empty()) return LeftOut(LeftOutReason::kNoFile);
    return {LeftOutReason::kNone, page.names, RecoveredUrlOf(page.names, page.letter)};
  }

  std::u16string_view path = text;
  bool fromRoot = false;
  char16_t letter = 0;
  const std::u16string_view scheme = SchemeOf(text);
  if (scheme.size() == 1) {
    // "C:/x" and "C:x": a drive of this computer, from its root.
    letter = UpperLetter(scheme[0]);
    path.remove_prefix(2);
    fromRoot = true;
  } else if (HtmlEqualsIgnoringCase(scheme, u"file")) {
    path.remove_prefix(5);
    if (path.starts_with(u"//")) {
      path.remove_prefix(2);
      // "file://C:/x" names a drive as "file:///C:/x" does; anything else there is a host.
      if (!StartsWithDriveLetter(path)) {
        const std::size_t hostEnd = std::min(path.find(u'/'), path.size());
        const std::u16string_view host = path.substr(0, hostEnd);
        // "file://server/share": a share, whose server would learn the page was opened.
        if (!host.empty() && !HtmlEqualsIgnoringCase(host, u"localhost")) return LeftOut(LeftOutReason::kElsewhere);
        path.remove_prefix(hostEnd);
      }
    }
    // "file:////server" and "file://\\?\": the network and the device namespace.
    if (path.starts_with(u"//")) return LeftOut(LeftOutReason::kElsewhere);
    while (path.starts_with(u'/') && path.size() > 1 && StartsWithDriveLetter(path.substr(1))) path.remove_prefix(1);
    if (StartsWithDriveLetter(path)) {
      letter = UpperLetter(path[0]);
      path.remove_prefix(2);
    }
    fromRoot = true;
  } else if (HtmlEqualsIgnoringCase(scheme, u"recovered")) {
    path.remove_prefix(scheme.size() + 1);
    while (path.starts_with(u'/')) path.remove_prefix(1);
    if (StartsWithDriveLetter(path)) {
      letter = UpperLetter(path[0]);
      path.remove_prefix(2);
    }
    fromRoot = true;
  } else if (!scheme.empty()) {
    for (std::u16string_view web : {u"http", u"https", u"ftp", u"ws", u"wss"})
      if (HtmlEqualsIgnoringCase(scheme, web)) return LeftOut(LeftOutReason::kWeb);
    // "javascript:", "data:", "mailto:", "res:": no file.
    return LeftOut(LeftOutReason::kNoFile);
  } else if (path.starts_with(u"//")) {
    // "\\server\share", "\\?\C:\", "\\.\PhysicalDrive0", "//host/x".
    return LeftOut(LeftOutReason::kElsewhere);
  } else if (path.starts_with(u'/')) {
    // "/C:/x": a drive's root, as a browser reads it on a page of a drive.
    fromRoot = true;
    if (StartsWithDriveLetter(path.substr(1))) {
      letter = UpperLetter(path[1]);
      path.remove_prefix(3);
    }
  }
  if (letter != 0 && letter != page.letter) return LeftOut(LeftOutReason::kElsewhere);

  const std::optional<std::u16string> plain = Unescaped(path);
  if (!plain) return LeftOut(LeftOutReason::kNoFile);
  PageAddress address;
  if (!fromRoot && !page.names.empty()) address.names.assign(page.names.begin(), page.names.end() - 1);
  FoldPath(address.names, *plain);
  std::size_t length = 0;
  for (const std::u16string& name : address.names) length += name.size() + 1;
  if (address.names.size() > kMostAddressNames || length > kMostAddressLength) return LeftOut(LeftOutReason::kNoFile);
  // The drive's root is a folder, no file.
  if (address.names.empty()) return LeftOut(LeftOutReason::kNotFound);
  address.url = RecoveredUrlOf(address.names, page.letter);
  return address;
}

}  // namespace preview
