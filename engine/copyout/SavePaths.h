#pragma once
// Paths of recovered files. Names come from the disk and are made safe here,
// when a path is built for writing (never in the list), so that nothing is ever
// written outside the chosen target folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The longest name a folder entry may have, in UTF-16 code units.
inline constexpr size_t kMaxFileNameLength = 255;

// `\ / : * ? " < > |` and codes 0-31 become '_'; trailing dots and blanks are
// dropped (so "." and ".." become "_"); the names Windows keeps for devices
// (CON, PRN, AUX, NUL, COM0-9, LPT0-9, COM and LPT with a superscript 1, 2 or 3,
// CONIN$, CONOUT$; in any case, with any extension, with blanks before the
// extension) get a leading '_'; a name longer than kMaxFileNameLength is
// shortened, keeping its extension. Never empty.
std::u16string SanitizeFileName(std::u16string_view name);

// The name cut to at most `limit` code units before its extension (the last
// '.' and what follows, when that is short), never between the two halves of a
// surrogate pair nor ending in a dot or blank.
std::u16string FitFileName(std::u16string_view name, size_t limit = kMaxFileNameLength);

// The name with '_' for each letter beyond ASCII (a surrogate pair is one
// letter): a name for a folder that refuses those letters (fusefat's FAT does).
std::u16string AsciiFileName(std::u16string_view name);

// The folder, a '\' unless the folder already ends with one, and the name.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);

// "Copy (" n " ) of " name: the names tried when a file's name is taken; the
// name is shortened so that the whole fits `limit` (kMaxFileNameLength).
std::u16string CopyOfName(std::u16string_view name, uint64_t n, size_t limit = kMaxFileNameLength);

// The name a file cut short is kept under: the name (shortened to fit) and ".partial".
// `limit` shortens it further, for a file system that takes fewer (its names
// counted in bytes of UTF-8).
std::u16string PartialFileName(std::u16string_view name, size_t limit = kMaxFileNameLength);

// The name a file stands under while a save writes it, where it cannot be
// written with no name at all: "~pelmo-" process "-" n ".tmp", short, so that
// every name the target takes for a file fits beside it, and bearing the
// process that wrote it.
std::u16string SaveTemporaryName(uint64_t process, uint64_t number);
// The process a save's temporary name bears; nothing for any other name.
std::optional<uint64_t> SaveTemporaryNameProcess(std::u16string_view name);

}  // namespace engine
