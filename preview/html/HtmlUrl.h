#pragma once
// Links and resources of a page resolved against the page's own address, and the
// rule that keeps a recovered page from reaching the network.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "PageAddress.h"

namespace preview {

constexpr std::size_t kMaxUrlLength = 1023;

// `relative` against `base`, at most kMaxUrlLength characters. A text with "://"
// before its first "/" is already absolute. ".." never climbs above the host, and a
// file:// result is a local path with backslashes.
std::u16string ResolveUrl(std::u16string_view relative, std::u16string_view base);

// Where the page being shown came from. A recovered file is untrusted: it may name
// any file of this computer or any server, and must show only files of the drive
// being recovered (PageAddress.h). A page browsed from the web (never one of the
// program's previews) may load its resources from the web.
enum class PageOrigin { RecoveredFile, Browsing };

struct ResourceUrl {
  std::u16string url;
  bool mayFetch = false;  // false: show the resource as missing, never load it
  LeftOutReason leftOut = LeftOutReason::kNone;  // why not, for a recovered page's
};

// A link or resource of the page, as its attribute `written` gives it (character
// references not yet read), resolved against `base`: for a recovered page as
// DecidePageAddress decides (only a file of the drive being recovered may be
// fetched; anything else keeps the address as read, with the reason), for a
// browsed page by ResolveUrl.
ResourceUrl ResolveResourceUrl(std::u16string_view written, std::u16string_view base, PageOrigin origin);

// Whether a resource at `url` of a page from `origin` may be loaded at all.
bool MayFetchResource(std::u16string_view url, PageOrigin origin);

}  // namespace preview
