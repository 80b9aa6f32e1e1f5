#include "FatDirectoryReader.h"

#include <algorithm>
#include <string_view>

#include "FatDirectoryEntry.h"
#include "FatRootRegion.h"
#include "FatTable.h"
#include "SectorReader.h"

namespace engine {
namespace {

constexpr uint32_t kRootSectorsPerRead = 64;

// The entries before the first that begins with 0 (the end mark).
size_t EntriesBeforeEnd(const uint8_t* piece, size_t bytes) {
  size_t entries = 0;
  while ((entries + 1) * kDirEntrySize <= bytes && piece[entries * kDirEntrySize] != 0) ++entries;
  return entries;
}

// True when the piece holds an entry beginning with 0: nothing follows it.
bool HoldsEndOfDirectory(const uint8_t* piece, size_t bytes) {
  return EntriesBeforeEnd(piece, bytes) * kDirEntrySize + kDirEntrySize <= bytes;
}

// Reads sectors of the directory into `piece`, noting when some could not be read.
// True when all were read.
bool ReadDirectorySectors(EngineContext& ctx, uint64_t firstSector, uint32_t count, uint8_t* piece,
                          FatDirectoryBytes& directory) {
  const uint64_t unreadableBefore = ctx.ReadStats.UnreadableSectors.load();
  ReadSectors(ctx, firstSector, count, {piece, size_t{count} * kSectorSize});
  if (ctx.ReadStats.UnreadableSectors.load() == unreadableBefore) return true;
  directory.HasUnreadableSectors = true;
  return false;
}

// Appends one cluster of the directory. Sectors that cannot be read are left out
// rather than kept as zeros, which would end the directory there and hide every
// entry after them. False when nothing of it could be read.
bool AppendDirectoryCluster(EngineContext& ctx, const FatLayout& layout, uint32_t cluster,
                            FatDirectoryBytes& directory) {
  const uint32_t clusterBytes = layout.SectorsPerCluster * kSectorSize;
  const size_t at = directory.Bytes.size();
  directory.Bytes.resize(at + clusterBytes);
  const uint64_t first = ClusterFirstSector(layout, cluster);
  if (ReadDirectorySectors(ctx, first, layout.SectorsPerCluster, directory.Bytes.data() + at, directory)) return true;
  size_t kept = at;
  for (uint32_t i = 0; i < layout.SectorsPerCluster; ++i) {
    if (!ReadDirectorySectors(ctx, first + i, 1, directory.Bytes.data() + kept, directory)) continue;
    kept += kSectorSize;
  }
  directory.Bytes.resize(kept);
  return kept != at;
}

// Characters no FAT driver writes into a short name (Linux's msdos driver takes
// "+,;=[]:" too, so those prove nothing): data holding one is no entry.
bool IsForbiddenInShortName(uint8_t c) {
  constexpr std::string_view kForbidden = "\"*/<>?|";
  return kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

bool LooksLikeDirectoryEntries(const uint8_t* piece, size_t bytes) {
  for (size_t offset = 0; offset + kDirEntrySize <= bytes; offset += kDirEntrySize) {
    const uint8_t* entry = piece + offset;
    // The end mark: a folder's clusters are zeroed when it takes them, so all
    // after it is zero too. Data that merely begins with a name-like entry is not.
    if (entry[0] == 0) return std::all_of(entry, piece + bytes, [](uint8_t b) { return b == 0; });
    if (entry[11] == kAttrLongName) continue;
    if ((entry[11] & 0xC0) != 0) return false;
    // A volume's label is no folder: no file system writes an entry that is both.
    if ((entry[11] & kAttrVolumeLabel) != 0 && (entry[11] & kAttrDirectory) != 0) return false;
    for (size_t i = entry[0] == kDeletedMark ? 1 : 0; i < 11; ++i) {
      if (entry[i] < 0x20 || IsForbiddenInShortName(entry[i])) return false;
    }
    // A name with no attributes, dates, cluster or size is the tail of a file's
    // last cluster, not an entry: every file system writes at least a date.
    if (std::all_of(entry + 11, entry + kDirEntrySize, [](uint8_t b) { return b == 0; })) return false;
  }
  return true;
}

bool StartsDirectory(const uint8_t* piece) { return piece[0] == '.' && piece[1] == ' '; }

FatDirectoryBytes ReadFatRootRegion(EngineContext& ctx, uint64_t firstSector, uint32_t sectorCount) {
  FatDirectoryBytes directory;
  directory.FirstSector = firstSector;
  sectorCount = std::min(sectorCount, kMaxDirectoryBytes / kSectorSize);
  if (sectorCount == 0) return directory;
  std::vector<uint8_t> batch(size_t{kRootSectorsPerRead} * kSectorSize);
  for (uint32_t done = 0; done < sectorCount; done += kRootSectorsPerRead) {
    const uint32_t count = std::min(kRootSectorsPerRead, sectorCount - done);
    ReadDirectorySectors(ctx, firstSector + done, count, batch.data(), directory);
    for (uint32_t i = 0; i < count; ++i) {
      const std::span<const uint8_t> sector(batch.data() + size_t{i} * kSectorSize, kSectorSize);
      if (!ListsRootEntries(sector)) continue;
      const size_t entries = EntriesBeforeEnd(sector.data(), kSectorSize);
      directory.Bytes.insert(directory.Bytes.end(), sector.begin(), sector.begin() + entries * kDirEntrySize);
    }
  }
  // The end mark after the last entry read; whole sectors, as the parsers take them.
  directory.Bytes.resize((directory.Bytes.size() / kSectorSize + 1) * kSectorSize, 0);
  return directory;
}

FatDirectoryBytes ReadFatDirectoryChain(EngineContext& ctx, const FatLayout& layout, uint32_t firstCluster,
                                        bool deleted) {
  FatDirectoryBytes directory;
  const uint32_t clusterBytes = layout.SectorsPerCluster * kSectorSize;
  const uint32_t limit = deleted ? kDeletedDirectoryClusterLimit : std::max<uint32_t>(1, kMaxDirectoryBytes / clusterBytes);
  ChainEnd ended = ChainEnd::Broken;
  std::vector<uint32_t> chain = BuildClusterChain(ctx, layout, firstCluster, limit, &ended);
  if (!deleted && ended == ChainEnd::Broken && layout.Fat2Start != 0) {
    // The second FAT may still hold what the first lost.
    ChainEnd endedInCopy2 = ChainEnd::Broken;
    std::vector<uint32_t> copy2 = BuildClusterChain(ctx, layout, firstCluster, limit, &endedInCopy2, kFatCopy2);
    if (endedInCopy2 != ChainEnd::Broken || copy2.size() > chain.size()) {
      chain = std::move(copy2);
      ended = endedInCopy2;
    }
  }
  if (chain.empty()) return directory;
  directory.FirstSector = ClusterFirstSector(layout, chain.front());
  directory.Bytes.reserve(std::min<size_t>(chain.size(), 16) * clusterBytes);
  // A deleted folder's chain is gone: after its first cluster, the free clusters
  // that follow are tried for as long as they still read as directory entries.
  const bool chainGone = deleted && chain.size() == 1;
  // A live folder's chain broken in the FAT (a loop, a free entry): the clusters
  // after its last one are tried the same way.
  const bool chainBroken = !deleted && ended == ChainEnd::Broken;
  // A live folder's chain that FAT copy 1 ends before the folder's end mark may
  // go on in copy 2; its clusters there are tried the same way.
  bool mayGoOnInCopy2 = !deleted && ended == ChainEnd::EndMark && layout.Fat2Start != 0;
  const size_t listed = chain.size();
  for (size_t i = 0; i < chain.size(); ++i) {
    const size_t at = directory.Bytes.size();
    const bool guessed = i >= listed;
    if (!AppendDirectoryCluster(ctx, layout, chain[i], directory)) {
      if (guessed) break;
      continue;  // what follows in the chain is still this folder's
    }
    const uint8_t* piece = directory.Bytes.data() + at;
    const size_t pieceBytes = directory.Bytes.size() - at;
    // Another folder's "." entry means this folder ended before it.
    if (guessed && (!LooksLikeDirectoryEntries(piece, pieceBytes) || StartsDirectory(piece))) {
      directory.Bytes.resize(at);
      break;
    }
    if (HoldsEndOfDirectory(piece, pieceBytes)) break;
    if (chainGone && i == 0) {
      const std::vector<uint32_t> after = FreeClustersAfter(ctx, layout, chain[0], limit - 1);
      chain.insert(chain.end(), after.begin(), after.end());
    }
    if (chainBroken && i + 1 == chain.size() && chain.size() < limit && chain[i] < layout.MaxCluster) {
      chain.push_back(chain[i] + 1);
    }
    if (mayGoOnInCopy2 && i + 1 == chain.size()) {
      mayGoOnInCopy2 = false;
      const std::vector<uint32_t> copy2 = BuildClusterChain(ctx, layout, firstCluster, limit, nullptr, kFatCopy2);
      if (copy2.size() > chain.size() && std::equal(chain.begin(), chain.end(), copy2.begin())) {
        chain.insert(chain.end(), copy2.begin() + static_cast<std::ptrdiff_t>(chain.size()), copy2.end());
      }
    }
  }
  return directory;
}

}  // namespace engine
