#pragma once
// Links and resources of a page resolved against the page's own address, and the
// rule that keeps a recovered page from reaching the network.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace preview {

constexpr std::size_t kMaxUrlLength = 1023;

// `relative` against `base`, at most kMaxUrlLength characters. A text with "://"
// before its first "/" is already absolute. ".." never climbs above the host, and a
// file:// result is a local path with backslashes.
std::u16string ResolveUrl(std::u16string_view relative, std::u16string_view base);

// Where the page being shown came from. A recovered file is untrusted: it may name
// any server, and fetching from it would tell that server the file was opened.
enum class PageOrigin { RecoveredFile, Browsing };

struct ResourceUrl {
  std::u16string url;
  bool mayFetch = false;  // false: show the resource as missing, never load it
};

// A link or resource of the page resolved against `base`. For a recovered file only
// local files may be fetched; remote addresses and network shares are marked not
// to fetch.
ResourceUrl ResolveResourceUrl(std::u16string_view relative, std::u16string_view base, PageOrigin origin);

// Whether a resource at `url` of a page from `origin` may be loaded at all.
bool MayFetchResource(std::u16string_view url, PageOrigin origin);

// The path of a file:// address when it has the form of a full path on a drive
// letter ("C:\dir\file", also written "file:///C:/dir/file"); nothing for every other
// form: a share (\\server\share, "file://server/share"), the device and object
// namespaces (\\?\, \\.\, \??\), which reach shares through their UNC links, a path
// relative to the current folder or drive, or an empty path. Opening a share sends the
// user's credentials to its server and tells it the page was opened. Whether the drive
// is local, and what the path resolves to, the Windows side asks before opening.
// Escapes in the path ("%20") are the characters they stand for, as UTF-8; an
// address whose escapes are not, or stand for a control character, gives nothing.
std::optional<std::u16string> DrivePathOfFileUrl(std::u16string_view url);

// True for a path of the form "X:\..." with an ASCII drive letter.
bool IsFullDrivePath(std::u16string_view path);

// True for a file:// address that DrivePathOfFileUrl accepts.
bool IsLocalFileUrl(std::u16string_view url);

}  // namespace preview
