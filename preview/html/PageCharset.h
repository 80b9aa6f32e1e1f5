#pragma once
// Which character set a page's bytes are in, and the page as UTF-16 text, found as
// a browser finds it: a byte-order mark first; then a declaration in the first
// 1024 bytes (<meta charset="..."> or <meta http-equiv="Content-Type"
// content="...; charset=...">); an undeclared page is UTF-8 when most of its
// sequences past ASCII are UTF-8 (a recovered page often holds a foreign cluster),
// and windows-1252 otherwise. A page saved on a Windows machine in its own code page
// says so in its declaration, which names the code page it is read in.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace preview {

// How far the declaration is looked for, as browsers look.
constexpr std::size_t kCharsetPrescanBytes = 1024;

// gb18030, euc-jp and iso-2022-jp are read by the preview itself (DoubleByteCharsets.h).
enum class PageEncoding { kUtf8, kUtf16LittleEndian, kUtf16BigEndian, kCodePage, kGb18030, kEucJp, kIso2022Jp };

struct PageCharset {
  PageEncoding encoding = PageEncoding::kUtf8;
  unsigned codePage = 65001;  // the Windows code page's number (1252, 1251 ... 54936 for gb18030)
  std::size_t markBytes = 0;  // the byte-order mark's length, skipped
  bool operator==(const PageCharset&) const = default;
};

// The character set a label names (as WHATWG's encoding labels, case and spaces
// around it ignored); none for a label the preview cannot read. "iso-8859-1" and
// "us-ascii" name windows-1252, as in browsers.
std::optional<PageCharset> CharsetOfLabel(std::string_view label);

// The label of the first <meta> in the first kCharsetPrescanBytes bytes that
// declares one, comments and other tags passed over; empty when none does.
std::string DeclaredCharsetLabel(std::span<const std::uint8_t> bytes);

// Whether the bytes are UTF-8 without a fault: a sequence cut by the end of the
// bytes (a recovered file cut short) is not counted against them.
bool IsValidUtf8(std::span<const std::uint8_t> bytes);

// Whether the bytes read as UTF-8 better than as single bytes: no fault, or more
// sequences of UTF-8 past ASCII than faults (a few foreign bytes among its letters).
bool IsMostlyUtf8(std::span<const std::uint8_t> bytes);

// The page's character set, by its mark, its declaration or its bytes. A declared
// charset is taken over bytes that are not all of it, as browsers take it: each bad
// sequence is one mark, and the page's other letters are its own. A declaration of
// UTF-16 without a mark is read as UTF-8, as browsers read it: the declaration
// itself was readable as single bytes.
PageCharset DetectPageCharset(std::span<const std::uint8_t> bytes);

// The page as UTF-16 text in `charset`, its mark left out. Each fault becomes one
// U+FFFD (in UTF-8 each maximal part of a sequence that cannot go on); NULs (a recovered file's zero-filled clusters) become
// spaces, as the page's text reads on past them.
std::u16string DecodePage(std::span<const std::uint8_t> bytes, const PageCharset& charset);

// DecodePage in the page's own character set.
inline std::u16string DecodePage(std::span<const std::uint8_t> bytes) {
  return DecodePage(bytes, DetectPageCharset(bytes));
}

}  // namespace preview
