/*
 * Turns the addresses written in a page into ones to load, by two routes. For a browsed page
 * ResolveUrl joins the address to the base page's folder as text. For a recovered page
 * DecidePageAddress rules instead, and its refusal travels with the result as mayFetch and
 * leftOut.
 */
#include "HtmlUrl.h"

#include <algorithm>
#include <cstdint>

#include "HtmlEntities.h"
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
  // The query goes first, since a "/" inside it would be taken for the end of the folder.
  std::u16string folder(base.substr(0, base.find(u'?')));
  std::replace(folder.begin(), folder.end(), u'\\', u'/');
  const std::size_t hostStart = HostStart(folder);
  if (folder.find(u'/', hostStart) == std::u16string::npos) folder += u'/';
  const std::size_t lastSlash = folder.rfind(u'/');
  if (lastSlash + 1 != hostStart) folder.erase(lastSlash + 1);
  else if (folder.back() != u'/') folder += u'/';
  return folder;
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
  // A leading "/" replaces the whole path, and brings its own slash, so the root's is erased too.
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

// For a recovered page this tests only the scheme, not whether the file was found.
bool MayFetchResource(std::u16string_view url, PageOrigin origin) {
  return origin == PageOrigin::Browsing || IsRecoveredUrl(url);
}

ResourceUrl ResolveResourceUrl(std::u16string_view written, std::u16string_view base, PageOrigin origin) {
  // What the page means: its attribute's character references read ("&#46;&#46;/"
  // is "../"), once, here, as a browser reads them.
  const std::u16string relative = DecodeHtmlAttributeValue(written);
  ResourceUrl resource;
  if (origin == PageOrigin::Browsing) {
    resource.url = ResolveUrl(relative, base);
    resource.mayFetch = true;
    return resource;
  }
  PageAddress address = DecidePageAddress(relative, base);
  resource.leftOut = address.leftOut;
  resource.mayFetch = address.leftOut == LeftOutReason::kNone;
  // A refused address is kept as decoded text, unresolved and cut to the limit.
  resource.url = resource.mayFetch ? std::move(address.url) : relative.substr(0, kMaxUrlLength);
  return resource;
}

}  // namespace preview
