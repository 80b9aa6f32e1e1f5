#pragma once
// What an address written in a recovered page names. The page is shown from a
// temporary copy, but it lies on the drive being recovered: every address it
// writes (a picture, a background, a link, a form's action, an image button) is read
// the way a browser reads it in the page's own folder there, and names either a
// file of that drive, which the program then looks up among the files the scan
// found, or nothing the preview may open: a file of another drive, a share or a
// device of this computer, the web, or no file at all. This is the one place that
// decides; the renderer opens no path a page wrote.
//
// Files of the drive being recovered are kept as "recovered:///" addresses: the
// drive's letter, when it has one ("recovered:///D:/"), then the names from its
// root, '%' '?' and '#' escaped. Nothing of the system opens such an address.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace preview {

inline constexpr std::u16string_view kRecoveredScheme = u"recovered:///";

// Names an address may run through, and the longest a name's path may be.
inline constexpr std::size_t kMostAddressNames = 64;
inline constexpr std::size_t kMostAddressLength = 1023;

// Why a picture, link or form of a recovered page shows nothing: decided from its
// address (the first three), or once the program looked for the file (the rest).
enum class LeftOutReason : std::uint8_t {
  kNone,
  kNoFile,         // an address naming no file: a control character, a broken escape
  kElsewhere,      // a file of another drive, a share or a device of this computer
  kWeb,            // the web, or any address other than a file's
  kNotFound,       // not among the files the scan found
  kNotCopied,      // found, but not copied from the drive (overwritten, or the drive busy)
  kPastPageShare,  // past what the preview copies for one page (files, bytes, time)
  kNotAPicture,    // copied, but no picture the preview can show
  kNoDecoder,      // copied, but no decoder could be had for it: nothing known of the picture
  kCount
};

// What the status says of pictures left out for the reason: "not on the drive being
// recovered" and the like.
std::u16string_view LeftOutText(LeftOutReason reason);

// What a page's status says of its pictures left out, counted by reason (indexed by
// LeftOutReason): "Pictures left out: 3 not on the drive being recovered, 1 not
// found by the scan."; empty when none is.
std::u16string LeftOutSummary(std::span<const int> countsByReason);

struct PageAddress {
  LeftOutReason leftOut = LeftOutReason::kNone;
  // A file of the drive being recovered: its names from the drive's root, and its
  // recovered:/// address.
  std::vector<std::u16string> names;
  std::u16string url;
};

// What `written` names on a page whose own address is `pageUrl` (a recovered:///
// address; any other stands for a page in the root of a drive without a letter).
// A relative address is read in the page's folder, "/" from the drive's root, and
// an address with a drive letter is of the drive being recovered only when the
// letter is its own; escapes are read once, as UTF-8, both slashes separate names,
// and ".." never climbs above the drive's root.
PageAddress DecidePageAddress(std::u16string_view written, std::u16string_view pageUrl);

// Whether the text is a recovered:/// address.
bool IsRecoveredUrl(std::u16string_view url);

// The recovered:/// address of the file of these names on a drive of this letter
// (0: none).
std::u16string RecoveredUrlOf(const std::vector<std::u16string>& names, char16_t driveLetter);

}  // namespace preview
