#include "SavePaths.h"

#include <algorithm>
#include <array>

#include "copyout/NameFolding.h"
#include "listing/ResultRows.h"

namespace engine {
namespace {

// `stem` folded is `device` (upper-case ASCII, as ASCII folds).
bool StemIs(std::u16string_view stem, std::u16string_view device) {
  if (stem.size() != device.size()) return false;
  for (std::size_t i = 0; i < stem.size(); ++i) {
    if (FoldedNameUnit(stem[i]) != device[i]) return false;
  }
  return true;
}

// Windows opens a device, not a file, for these names in any folder: in any
// case, with any extension, with blanks before the extension (the stem is the
// part before the first dot, its trailing blanks ignored).
bool IsReservedDeviceName(std::u16string_view name) {
  std::u16string_view stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  static constexpr std::array<std::u16string_view, 6> kDevices = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
  for (std::u16string_view device : kDevices) {
    if (StemIs(stem, device)) return true;
  }
  // COM0-9 and LPT0-9, also with the superscript digits 1, 2 and 3.
  if (stem.size() != 4 || !(StemIs(stem.substr(0, 3), u"COM") || StemIs(stem.substr(0, 3), u"LPT"))) return false;
  const char16_t digit = stem[3];
  return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}

}  // namespace

std::u16string SanitizeFileName(std::u16string_view name) {
  std::u16string safe;
  safe.reserve(name.size());
  for (char16_t c : name) {
    const bool forbidden = c < 32 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
                           c == u'<' || c == u'>' || c == u'|';
    safe += forbidden ? u'_' : c;
  }
  while (!safe.empty() && (safe.back() == u'.' || safe.back() == u' ')) safe.pop_back();
  if (safe.empty()) return u"_";
  if (IsReservedDeviceName(safe)) safe.insert(0, 1, u'_');
  if (safe.size() <= kMaxFileNameLength) return safe;
  return FitFileName(safe);
}

std::u16string FitFileName(std::u16string_view name, size_t limit) {
  if (name.size() <= limit) return std::u16string(name);
  // Keep an extension of a usual length; a long tail after a dot is part of the name.
  constexpr size_t kLongestKeptExtension = 16;
  const size_t dot = name.rfind(u'.');
  const bool keepExtension = dot != std::u16string_view::npos && dot > 0 && name.size() - dot <= kLongestKeptExtension &&
                             name.size() - dot < limit;
  const std::u16string_view extension = keepExtension ? name.substr(dot) : std::u16string_view{};
  std::u16string stem(name.substr(0, std::min(keepExtension ? dot : name.size(), limit - extension.size())));
  if (!stem.empty() && stem.back() >= 0xD800 && stem.back() <= 0xDBFF) stem.pop_back();  // half a pair
  while (!stem.empty() && (stem.back() == u'.' || stem.back() == u' ')) stem.pop_back();
  if (stem.empty()) stem = u"_";
  return stem + std::u16string(extension);
}

std::u16string AsciiFileName(std::u16string_view name) {
  std::u16string ascii;
  ascii.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF) ++i;
    ascii += c < 0x80 ? c : u'_';
  }
  return ascii;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (path.empty() || path.back() != u'\\') path += u'\\';
  path += name;
  return path;
}

std::u16string CopyOfName(std::u16string_view name, uint64_t n, size_t limit) {
  const std::u16string prefix = u"Copy (" + DecimalText(n) + u" ) of ";
  limit = std::clamp<size_t>(limit, prefix.size() + 1, kMaxFileNameLength);
  return prefix + FitFileName(name, limit - prefix.size());
}

std::u16string PartialFileName(std::u16string_view name, size_t limit) {
  const std::u16string_view ending = u".partial";
  limit = std::clamp<size_t>(limit, ending.size() + 1, kMaxFileNameLength);
  return FitFileName(name, limit - ending.size()) + std::u16string(ending);
}

namespace {

constexpr std::u16string_view kTemporaryStart = u"~pelmo-";
constexpr std::u16string_view kTemporaryEnd = u".tmp";

// The decimal number at the start of `text`, and what follows it; nothing when it has no digit or too many.
std::optional<uint64_t> LeadingNumber(std::u16string_view& text) {
  uint64_t value = 0;
  size_t digits = 0;
  for (; digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9'; ++digits) {
    if (digits == 19) return std::nullopt;
    value = value * 10 + (text[digits] - u'0');
  }
  if (digits == 0) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

}  // namespace

std::u16string SaveTemporaryName(uint64_t process, uint64_t number) {
  return std::u16string(kTemporaryStart) + DecimalText(process) + u"-" + DecimalText(number) +
         std::u16string(kTemporaryEnd);
}

std::optional<uint64_t> SaveTemporaryNameProcess(std::u16string_view name) {
  if (!name.starts_with(kTemporaryStart) || !name.ends_with(kTemporaryEnd)) return std::nullopt;
  name = name.substr(kTemporaryStart.size(), name.size() - kTemporaryStart.size() - kTemporaryEnd.size());
  const std::optional<uint64_t> process = LeadingNumber(name);
  if (!process || name.empty() || name.front() != u'-') return std::nullopt;
  name.remove_prefix(1);
  if (!LeadingNumber(name) || !name.empty()) return std::nullopt;
  return process;
}

}  // namespace engine
