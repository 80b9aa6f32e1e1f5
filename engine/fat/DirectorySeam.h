#pragma once
// Where one cluster of a FAT directory meets the next. With no FAT left to
// chain a folder's clusters, the entries on either side of the seam are the
// evidence: a long name's entries stand in reverse order before their short
// entry, each with its ordinal and the checksum of that short name, and a set
// may begin at the end of one cluster and end at the start of the next. A
// cluster whose last entry is such a set's entry goes on in the cluster that
// begins with the rest of the set: the next ordinal down and the same checksum,
// or the short entry of that checksum. A cluster that begins inside a set goes
// after no cluster but that one, and no cluster goes on after an end mark.

#include <cstdint>
#include <optional>
#include <span>

namespace engine {

// The end of a directory cluster, read from its last sector.
struct SeamEnd {
  enum class Kind : uint8_t {
    Closed,        // an end mark: the directory ends in this cluster
    Open,          // full, its last entry a whole one (or a deleted one)
    AwaitsEntries  // full, its last entry a live long-name entry whose set goes on
  };
  Kind What = Kind::Closed;
  uint8_t NextOrdinal = 0;  // AwaitsEntries: the ordinal the next entry carries, 0 for the short entry
  uint8_t Checksum = 0;     // AwaitsEntries: the set's checksum
};

// The start of a directory cluster, read from its first sector.
struct SeamStart {
  enum class Kind : uint8_t {
    Fresh,       // a set's first long-name entry, a deleted entry, or nothing to tell
    ShortEntry,  // a live short entry: whole, or the end of a set begun before
    InsideSet    // a live long-name entry that is not its set's first
  };
  Kind What = Kind::Fresh;
  uint8_t Ordinal = 0;   // InsideSet: its ordinal
  uint8_t Checksum = 0;  // InsideSet: the set's checksum; ShortEntry: its name's
};

SeamEnd EndOfDirectoryCluster(std::span<const uint8_t> lastSector);
SeamStart StartOfDirectoryCluster(std::span<const uint8_t> firstSector);

enum class SeamFit : uint8_t {
  Breaks,    // the second cannot follow the first
  Fits,      // nothing at the seam tells either way
  Completes  // the first's last long name goes on in the second
};

SeamFit FitOfSeam(const SeamEnd& end, const SeamStart& start);

// The long name a seam runs across, as one number (the ordinal of the entry after
// the seam, 0 for the short entry, and the set's checksum): an end awaiting a
// name's other entries and a start that goes on a name give one key where the
// start completes the end. Nothing for an end that awaits nothing and a start
// that goes on no name.
std::optional<uint32_t> SetKeyOf(const SeamEnd& end);
std::optional<uint32_t> SetKeyOf(const SeamStart& start);

}  // namespace engine
