#pragma once
// What a long name's entries prove by themselves. A set stands in reverse order
// before its short entry: its first entry carries the highest ordinal with 0x40
// added, each next one the ordinal one lower, down to 1, every one the checksum
// of the short name that ends it. The name's characters say more: only the set's
// first entry may end the name (a NUL, then 0xFFFF padding), and the short name
// is made from the long one (its letters in upper case, up to a "~" and a number,
// its extension the long name's). An 8-bit checksum and an ordinal alone match by
// chance among many clusters; a whole set that agrees with itself and with its
// short name does not.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// The long name whose set runs across a seam: `before` ends with the first part
// of the set (its first entry, 0x40 and the highest ordinal, inside it), `after`
// begins with the rest of it and the live short entry that ends it. Nothing when
// any entry breaks the set (an ordinal out of turn, another checksum, an entry
// deleted or of another kind), either part runs out, the short entry's checksum
// is not the set's, the name's characters are not a name's, or the short name is
// not made from the long one.
std::optional<std::u16string> LongNameAcrossSeam(std::span<const uint8_t> before, std::span<const uint8_t> after);

// True when every entry of `entries` (whole 32-byte entries) is a live long-name
// entry of one set, in turn: one checksum, each ordinal one below the one
// before, only the first entry may be the set's first (0x40), and the name's
// characters those of a name (no NUL or padding before its first entry). What a
// stretch of directory entries holds when a name longer than it lies across it;
// file data does not.
bool IsOneLongNameRun(std::span<const uint8_t> entries);

// True when the 11 bytes of a short entry's name can have been made from
// `longName`: its extension the long name's (its first three characters), its
// base the long name's first characters, or those up to a "~" and a number (or
// the first two and four hex digits before it, as after many of one basis).
// Letters compare in upper case; a character an 8.3 name cannot hold stands as
// "_" or any byte of the code page above 127. An alias of "~" and a number
// alone, as some writers make every one, holds nothing of any name.
bool ShortNameFitsLongName(std::u16string_view longName, std::span<const uint8_t, 11> shortName);

}  // namespace engine
