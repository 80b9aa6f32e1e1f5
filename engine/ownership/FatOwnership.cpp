#include "ownership/FatOwnership.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "LeBytes.h"
#include "SectorReader.h"
#include "copyout/FatEntryTimesLookup.h"
#include "fat/FatGeometry.h"
#include "fat/FatTable.h"
#include "results/ResultStore.h"

namespace engine {
namespace {

constexpr uint64_t kFolderKeyBit = uint64_t{1} << 40;
// A folder holds at most 65,536 entries of 32 bytes.
constexpr uint64_t kLargestDirectoryBytes = uint64_t{65536} * 32;

uint64_t ClustersFor(uint64_t size, uint64_t clusterBytes) {
  return std::max<uint64_t>(1, (size + clusterBytes - 1) / clusterBytes);
}

// FAT sectors read at a time when the allocation of a file's clusters is read again.
constexpr uint32_t kMostFatSectorsAtOnce = 64;

// Whether FAT copy 1 (copy 2 where a sector of it cannot be read), read from the
// drive now, gives one of `clusters` to a file: only the sectors of the FAT that
// cover them, the last read kept for the next run. Nothing is counted: a sector
// neither copy gives tells nothing, and damages no file.
bool AnyClusterInUseNow(EngineContext& ctx, const FatLayout& layout, std::span<const LayoutRun> clusters) {
  if (layout.Fat1Start == 0) return false;
  const uint32_t entryBytes = layout.Is32 ? 4 : 2;
  const uint64_t entriesPerSector = kSectorSize / entryBytes;
  std::vector<uint8_t> held;
  uint64_t heldFirst = 0, heldEnd = 0;  // the FAT's sectors `held` holds, when read
  bool heldRead = false;
  for (const LayoutRun& run : clusters) {
    if (run.First > layout.MaxCluster || run.First < 2) continue;
    const uint64_t last = std::min<uint64_t>(run.First + run.Clusters - 1, layout.MaxCluster);
    for (uint64_t cluster = run.First; cluster <= last;) {
      const uint64_t sector = cluster / entriesPerSector;
      if (sector < heldFirst || sector >= heldEnd) {
        const uint64_t lastSector = last / entriesPerSector;
        const auto count = static_cast<uint32_t>(std::min<uint64_t>(lastSector - sector + 1, kMostFatSectorsAtOnce));
        held.resize(size_t{count} * kSectorSize);
        heldFirst = sector;
        heldEnd = sector + count;
        heldRead = TryReadSectors(ctx, layout.Fat1Start + sector, count, held) ||
                   (layout.Fat2Start != 0 && TryReadSectors(ctx, layout.Fat2Start + sector, count, held));
      }
      const uint64_t end = std::min(last + 1, heldEnd * entriesPerSector);
      LeBytes bytes(held);
      for (; heldRead && cluster < end; ++cluster) {
        const size_t at = static_cast<size_t>((cluster - heldFirst * entriesPerSector) * entryBytes);
        const uint32_t raw = layout.Is32 ? bytes.U32(at) : bytes.U16(at);
        if (ClassifyFatEntry(layout.Is32, raw, layout.MaxCluster).Kind != FatLinkKind::Free) return true;
      }
      cluster = end;
    }
  }
  return false;
}

// The times of an entry a loaded snapshot does not hold, read from the entry.
class FatTimesSource {
 public:
  FatTimesSource(EngineContext& ctx, const FatLayout& layout) : ctx_(ctx), layout_(layout) {}

  template <class Entry>
  FatEntryTimes Of(const Entry& entry, uint32_t size, bool folder) {
    if (entry.TimesKnown) return entry.Times;
    const FatEntryIdentity identity{entry.ParentCluster, entry.FirstCluster, entry.Name, entry.WriteDate, size, folder};
    return lookup_.Find(ctx_, layout_, identity).value_or(FatEntryTimes{});
  }

 private:
  EngineContext& ctx_;
  const FatLayout& layout_;
  FatEntryTimesLookup lookup_;
};

// What the map's build needs of a listed entry besides its claimant facts.
struct ListedEntry {
  uint64_t Clusters = 1;       // a file's clusters by its size (more than the volume holds where the size is damaged)
  bool Folder = false;
  bool LayoutGuessed = false;  // its clusters after the first are a guess
};

// The first cluster of the folder whose directory holds a deleted file's
// entry, where it lies after the file's first: never one of the file's
// clusters. The folder held it from before the entry was written into it until
// after the entry was marked deleted, and while the entry was live its clusters
// were the file's (a file moved into the folder was live then too). Only that
// folder tells this: one above it may have been moved there after the file was
// gone. A Quick Scan lists each entry under the directory it lies in; the
// Extensive Scan lists the entries of a folder's later clusters (joined by a
// long name across a seam, or a piece below "Lost Dir") under a first cluster
// that is not the one they lie in, which is no such evidence.
std::optional<uint64_t> HoldingFolderCluster(EngineContext& ctx, const FatLayout& layout, const ClusterOwners& owners,
                                             uint32_t asker, uint64_t firstCluster) {
  if (asker == ClusterOwners::kNobody || ctx.RecoveryMode != kModeQuickScan) return std::nullopt;
  const ClaimantFacts& facts = owners.Facts(asker);
  if (facts.Live || (facts.Key & kFolderKeyBit) != 0) return std::nullopt;
  const FatFileEntry* file = ctx.Results.FindFatFile(static_cast<uint32_t>(facts.Key));
  if (file == nullptr || file->ParentCluster <= firstCluster || !IsDataCluster(layout, file->ParentCluster)) {
    return std::nullopt;
  }
  return file->ParentCluster;
}

// Walks the clusters after a file's first that its layout reads, a stretch at
// a time, until it has `clusters` in all: `take(first, count)` for those it
// reads. It passes over the clusters a live record holds that may have been
// there before the file (its writing went around them; a live chain is never a
// deleted file's), those the FAT gives to a file no listed entry names, and the
// first cluster of the folder that holds a deleted file's entry, which was that
// folder's while the file was written.
template <class Take>
void WalkAfterFirst(EngineContext& ctx, const FatLayout& layout, const ClusterOwners& owners, uint32_t asker,
                    uint64_t firstCluster, uint64_t clusters, Take take) {
  const std::optional<uint64_t> folder = HoldingFolderCluster(ctx, layout, owners, asker, firstCluster);
  uint64_t needed = clusters - 1;
  uint64_t cluster = firstCluster + 1;
  while (needed > 0 && cluster <= layout.MaxCluster) {
    if (cluster == folder) {
      ++cluster;
      continue;
    }
    ClusterOwners::Hold hold = ClusterOwners::Hold::None;
    uint64_t stretch = owners.HoldStretch(asker, cluster, layout.MaxCluster - cluster + 1, true, hold);
    if (hold == ClusterOwners::Hold::None) {
      bool marked = false;
      stretch = ClustersInUseStretch(ctx, layout, static_cast<uint32_t>(cluster), std::min(stretch, needed), marked);
      if (marked) hold = ClusterOwners::Hold::WrittenBefore;
    }
    if (hold != ClusterOwners::Hold::None) {
      cluster += stretch;
      continue;
    }
    uint64_t count = std::min(stretch, needed);
    if (folder && *folder > cluster) count = std::min(count, *folder - cluster);
    take(cluster, count);
    needed -= count;
    cluster += count;
  }
}

// FNV-1a, for the digest of an entry's name and times.
constexpr uint64_t kFnvBasis = 14695981039346656037ull;
void Mix(uint64_t& digest, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    digest ^= (value >> (8 * i)) & 0xFF;
    digest *= 1099511628211ull;
  }
}

// What a FAT entry and the one a move left behind share: the name (without its
// first character, which a deleted 8.3 name lost, and in any case of ASCII
// letters, which a deleted short name may show otherwise) and every time.
uint64_t FatEntryIdentityDigest(const std::u16string& name, uint16_t writeDate, const FatEntryTimes& times) {
  uint64_t digest = kFnvBasis;
  for (std::size_t i = 1; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    Mix(digest, c, 2);
  }
  Mix(digest, writeDate, 2);
  Mix(digest, times.WriteTime, 2);
  Mix(digest, times.CreationDate, 2);
  Mix(digest, times.CreationTime, 2);
  Mix(digest, times.CreationTenMs, 1);
  return digest == 0 ? 1 : digest;
}

// Every listed entry with a data cluster, each as a claimant of `owners` (in
// the order of the list returned). FAT entries carry no write order: their
// dates are kept by copies, set by a camera's clock and tie within two seconds.
std::vector<ListedEntry> ListEntries(EngineContext& ctx, const FatLayout& layout, ClusterOwners& owners) {
  FatTimesSource times(ctx, layout);
  const uint64_t clusterBytes = uint64_t{layout.SectorsPerCluster} * kSectorSize;
  // After a format the FAT no longer holds the old entries' chains.
  const bool chainsMayBeGone = ctx.RecoveryMode == kModeExtensiveScan;
  std::vector<ListedEntry> entries;
  entries.reserve(ctx.Results.FatFiles.size() + ctx.Results.FatFolders.size());
  for (const FatFileEntry& file : ctx.Results.FatFiles) {
    if (!IsDataCluster(layout, file.FirstCluster)) continue;
    ClaimantFacts facts;
    facts.Key = FatFileOwnerKey(file.FileIndex);
    facts.Live = file.Deleted == 0;
    facts.Identity = FatEntryIdentityDigest(file.Name, file.WriteDate, times.Of(file, file.Size, false));
    facts.Size = file.Size;
    facts.FirstCluster = file.FirstCluster;
    owners.AddClaimant(facts);
    const bool guessed = !facts.Live || (chainsMayBeGone && !ClusterInUse(ctx, layout, file.FirstCluster));
    entries.push_back({ClustersFor(file.Size, clusterBytes), false, guessed});
  }
  for (const FatFolderEntry& folder : ctx.Results.FatFolders) {
    if (!IsDataCluster(layout, folder.FirstCluster)) continue;
    ClaimantFacts facts;
    facts.Key = FatFolderOwnerKey(folder.FirstCluster);
    facts.Live = folder.Deleted == 0;
    facts.Identity = FatEntryIdentityDigest(folder.Name, folder.WriteDate, times.Of(folder, 0, true));
    facts.FirstCluster = folder.FirstCluster;
    owners.AddClaimant(facts);
    entries.push_back({kLargestDirectoryBytes / clusterBytes + 1, true, false});
  }
  return entries;
}

}  // namespace

std::vector<LayoutRun> GuessFatLayout(EngineContext& ctx, const FatLayout& layout, const ClusterOwners& owners,
                                      uint32_t asker, uint64_t firstCluster, uint64_t clusters) {
  std::vector<LayoutRun> runs{{firstCluster, 1, false}};
  WalkAfterFirst(ctx, layout, owners, asker, firstCluster, clusters, [&](uint64_t first, uint64_t count) {
    LayoutRun& last = runs.back();
    if (last.First + last.Clusters == first) {
      last.Clusters += count;
    } else {
      runs.push_back({first, count, false});
    }
  });
  return runs;
}

std::vector<LayoutRun> RunsOfChain(std::span<const uint32_t> chain) {
  std::vector<LayoutRun> runs;
  for (const uint32_t cluster : chain) {
    if (!runs.empty() && runs.back().First + runs.back().Clusters == cluster) {
      ++runs.back().Clusters;
    } else {
      runs.push_back({cluster, 1, false});
    }
  }
  return runs;
}

std::vector<LayoutRun> GuessBrokenChainLayout(const ClusterOwners& owners, uint32_t asker,
                                              std::span<const uint32_t> chain, uint64_t clusters,
                                              uint64_t maxCluster) {
  std::vector<LayoutRun> runs = RunsOfChain(chain);
  if (chain.empty() || clusters <= chain.size()) return runs;
  std::vector<uint32_t> own(chain.begin(), chain.end());
  std::sort(own.begin(), own.end());
  uint64_t needed = clusters - chain.size();
  uint64_t cluster = uint64_t{chain.back()} + 1;
  while (needed > 0 && cluster <= maxCluster) {
    // The chain's own clusters are read once, where the chain has them.
    const auto nextOwn = std::lower_bound(own.begin(), own.end(), cluster);
    if (nextOwn != own.end() && *nextOwn == cluster) {
      ++cluster;
      continue;
    }
    ClusterOwners::Hold hold = ClusterOwners::Hold::None;
    uint64_t stretch = owners.HoldStretch(asker, cluster, maxCluster - cluster + 1, true, hold);
    if (hold != ClusterOwners::Hold::None) {
      cluster += stretch;
      continue;
    }
    if (nextOwn != own.end()) stretch = std::min<uint64_t>(stretch, *nextOwn - cluster);
    const uint64_t count = std::min(stretch, needed);
    if (runs.back().First + runs.back().Clusters == cluster) {
      runs.back().Clusters += count;
    } else {
      runs.push_back({cluster, count, false});
    }
    needed -= count;
    cluster += count;
  }
  return runs;
}

uint64_t FatFileOwnerKey(uint32_t fileIndex) { return fileIndex; }
uint64_t FatFolderOwnerKey(uint32_t firstCluster) { return kFolderKeyBit | firstCluster; }

std::unique_ptr<VolumeOwnership> BuildFatOwnership(EngineContext& ctx) {
  const std::optional<FatLayout> found = CurrentFatLayout(ctx);
  if (!found) return std::make_unique<VolumeOwnership>(ClusterOwners(), nullptr, ClusterVerdict::Own);
  const FatLayout layout = *found;
  // Every map knows every entry under the same claimant number.
  ClusterOwners owners;
  const std::vector<ListedEntry> entries = ListEntries(ctx, layout, owners);

  // The live chains first: the guessed layouts are read around them.
  // Claims the records themselves hold: (claimant, first cluster, clusters).
  std::vector<std::tuple<uint32_t, uint64_t, uint64_t>> recorded;
  ClusterOwners live = owners.WithSameClaimants();
  FatChainWalker chains(ctx, layout);
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const ListedEntry& entry = entries[i];
    const auto first = static_cast<uint32_t>(owners.Facts(i).FirstCluster);
    if (!owners.Facts(i).Live) {
      // A deleted folder's entries lay in its first cluster; its chain is gone.
      if (entry.Folder) recorded.emplace_back(i, first, 1);
      continue;
    }
    if (entry.LayoutGuessed) {
      live.AddClaim(i, first, 1, ClaimBasis::Recorded);
      continue;
    }
    const auto limit = static_cast<uint32_t>(std::min<uint64_t>(entry.Clusters, UINT32_MAX));
    const std::vector<uint32_t> chain = chains.Chain(first, limit);
    for (std::size_t c = 0; c < chain.size();) {
      std::size_t run = 1;
      while (c + run < chain.size() && chain[c + run] == chain[c] + run) ++run;
      recorded.emplace_back(i, chain[c], run);
      live.AddClaim(i, chain[c], run, ClaimBasis::Recorded);
      c += run;
    }
  }
  live.Seal();

  // The layouts the saves will read (passing over live chains only), each claimed
  // as a guess but for the first cluster, which the entry records; what lies past
  // the first file passed over is a weaker guess still. A size the
  // volume's end cuts short even along that layout is the entry's damage, not
  // its clusters': such a file claims only its first.
  GuessedLayouts guessed;
  std::vector<uint32_t> reachers;  // the deleted files that may have gone over others' clusters
  for (const auto& [claimant, first, count] : recorded) owners.AddClaim(claimant, first, count, ClaimBasis::Recorded);
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const ListedEntry& entry = entries[i];
    if (entry.Folder || !entry.LayoutGuessed) continue;
    const uint64_t first = owners.Facts(i).FirstCluster;
    owners.AddClaim(i, first, 1, ClaimBasis::Recorded);
    // A file whose first cluster a live one holds is not saved, nor is the old
    // place of a file moved elsewhere: no save reads a layout of theirs, which
    // so names nothing.
    if (live.MovedTo(i) != ClusterOwners::kNobody) continue;
    if (live.VerdictAt(i, first, ClaimBasis::Recorded) == ClusterVerdict::Taken) {
      // Its later clusters, wherever they lay, may have gone over another's.
      reachers.push_back(i);
      continue;
    }
    const std::vector<LayoutRun> runs = GuessFatLayout(ctx, layout, live, i, first, entry.Clusters);
    uint64_t laidOut = 0;
    for (const LayoutRun& run : runs) laidOut += run.Clusters;
    if (laidOut == entry.Clusters) {
      reachers.push_back(i);
      for (const LayoutRun& run : runs) {
        const bool fromFirst = run.First == first;
        const uint64_t skip = fromFirst ? 1 : 0;
        owners.AddClaim(i, run.First + skip, run.Clusters - skip,
                        fromFirst ? ClaimBasis::Guessed : ClaimBasis::GuessedPastOthers);
      }
    }
    guessed.Set(i, runs);
  }
  live = ClusterOwners();
  owners.Seal();

  // How far each file of a guessed layout may have gone: anywhere after its
  // first cluster. Nothing the disk keeps bounds it: what was in its way when it
  // was written (a file whose entry has been reused since, a deleted file whose
  // own later clusters are a guess) may be gone without a trace.
  GuessedReaches reaches;
  for (const uint32_t claimant : reachers) {
    if (entries[claimant].Clusters < 2) continue;
    reaches.Add(owners.Facts(claimant).FirstCluster, layout.MaxCluster);
  }
  reaches.Seal();

  auto table = [layout](EngineContext& context, uint64_t first, uint64_t count, bool& inUse) {
    if (first > UINT32_MAX) {
      inUse = false;
      return count;
    }
    return ClustersInUseStretch(context, layout, static_cast<uint32_t>(first), count, inUse);
  };
  auto ownership = std::make_unique<VolumeOwnership>(std::move(owners), table, ClusterVerdict::Taken,
                                                     std::move(guessed), std::move(reaches),
                                                     LaterVolumeWrites::Of(ctx, layout));
  ownership->SetAllocationNow([layout](EngineContext& context, std::span<const LayoutRun> clusters) {
    return AnyClusterInUseNow(context, layout, clusters);
  });
  return ownership;
}

}  // namespace engine
