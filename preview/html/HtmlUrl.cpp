#include "HtmlUrl.h"

#include <algorithm>
#include <cstdint>

#include "HtmlText.h"

namespace preview {

namespace {

constexpr std::u16string_view kSchemeMark = u"://";
constexpr std::u16string_view kFileScheme = u"file://";

bool IsAbsolute(std::u16string_view relative) {
  const std::size_t mark = relative.find(kSchemeMark);
  return mark != std::u16string_view::npos && mark < relative.find(u'/');
}

// Index of the first character after "scheme://", or 0 when the text has no scheme.
std::size_t HostStart(std::u16string_view url) {
  const std::size_t mark = url.find(kSchemeMark);
  return mark == std::u16string_view::npos ? 0 : mark + kSchemeMark.size();
}

// The folder of the base address, ending in "/".
std::u16string BaseFolder(std::u16string_view base) {
  std::u16string folder(base.substr(0, base.find(u'?')));
  std::replace(folder.begin(), folder.end(), u'\\', u'/');
  const std::size_t hostStart = HostStart(folder);
  if (folder.find(u'/', hostStart) == std::u16string::npos) folder += u'/';
  const std::size_t lastSlash = folder.rfind(u'/');
  if (lastSlash + 1 != hostStart) folder.erase(lastSlash + 1);
  else if (folder.back() != u'/') folder += u'/';
  return folder;
}

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// A file address's path with its escapes ("%20", "%C3%A9") made the characters
// they stand for, as a browser reads them: a saved page names "Holiday
// album_files/1.jpg" as "Holiday%20album_files/1.jpg". The escaped bytes are
// UTF-8; nothing when they are not, or stand for a control character.
std::optional<std::u16string> UnescapedPath(std::u16string_view path) {
  std::u16string plain;
  plain.reserve(path.size());
  for (std::size_t i = 0; i < path.size();) {
    if (path[i] != u'%') {
      plain += path[i++];
      continue;
    }
    // One character: its lead byte, then the continuation bytes it announces.
    std::uint32_t code = 0;
    int following = -1;
    do {
      if (i + 2 >= path.size()) return std::nullopt;
      const int high = HexValue(path[i + 1]), low = HexValue(path[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      const auto byte = static_cast<std::uint32_t>(high * 16 + low);
      i += 3;
      if (following < 0) {
        following = byte < 0x80 ? 0 : (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : -1;
        if (following < 0) return std::nullopt;
        code = following == 0 ? byte : byte & (0x3F >> following);
      } else {
        if ((byte & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (byte & 0x3F);
        --following;
      }
      if (following > 0 && (i >= path.size() || path[i] != u'%')) return std::nullopt;
    } while (following > 0);
    if (code < 0x20 || code == 0x7F || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    if (code >= 0x10000) {
      plain += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      plain += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      plain += static_cast<char16_t>(code);
    }
  }
  return plain;
}

}  // namespace

std::u16string ResolveUrl(std::u16string_view relative, std::u16string_view base) {
  if (IsAbsolute(relative)) return std::u16string(relative.substr(0, kMaxUrlLength));

  std::u16string result = BaseFolder(base);
  const std::size_t hostStart = HostStart(result);
  while (relative.starts_with(u"../")) {
    if (!result.empty() && result.back() == u'/') result.pop_back();
    // Only a "/" past "scheme://" may be climbed over; the host stays.
    const std::size_t lastSlash = result.rfind(u'/');
    if (lastSlash != std::u16string::npos && lastSlash >= hostStart) result.erase(lastSlash + 1);
    relative.remove_prefix(3);
  }
  if (relative.starts_with(u'/')) {
    const std::size_t rootSlash = result.find(u'/', hostStart);
    if (rootSlash != std::u16string::npos) result.erase(rootSlash);
  } else if (result.empty() || result.back() != u'/') {
    result += u'/';
  }
  result += relative;
  if (result.size() > kMaxUrlLength) result.resize(kMaxUrlLength);

  if (HtmlStartsWithIgnoringCase(result, kFileScheme))
    std::replace(result.begin() + static_cast<std::ptrdiff_t>(kFileScheme.size()), result.end(), u'/', u'\\');
  return result;
}

bool IsFullDrivePath(std::u16string_view path) {
  if (path.size() < 3 || path[1] != u':' || path[2] != u'\\') return false;
  const char16_t letter = path[0];
  return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

std::optional<std::u16string> DrivePathOfFileUrl(std::u16string_view url) {
  if (!HtmlStartsWithIgnoringCase(url, kFileScheme)) return std::nullopt;
  std::optional<std::u16string> unescaped = UnescapedPath(url.substr(kFileScheme.size()));
  if (!unescaped) return std::nullopt;
  std::u16string path = std::move(*unescaped);
  std::replace(path.begin(), path.end(), u'/', u'\\');
  // "file:///C:/x": the empty host of the standard form.
  if (path.size() > 3 && path[0] == u'\\' && path[2] == u':') path.erase(0, 1);
  if (!IsFullDrivePath(path)) return std::nullopt;
  return path;
}

bool IsLocalFileUrl(std::u16string_view url) { return DrivePathOfFileUrl(url).has_value(); }

bool MayFetchResource(std::u16string_view url, PageOrigin origin) {
  return origin == PageOrigin::Browsing || IsLocalFileUrl(url);
}

ResourceUrl ResolveResourceUrl(std::u16string_view relative, std::u16string_view base, PageOrigin origin) {
  ResourceUrl resource;
  resource.url = ResolveUrl(relative, base);
  resource.mayFetch = MayFetchResource(resource.url, origin);
  return resource;
}

}  // namespace preview
