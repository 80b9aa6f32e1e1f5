#include "extensive/FolderGrowthOrder.h"

#include <cstdint>

namespace engine {
namespace {

// The cluster after a file's last: where the next cluster taken lies.
uint64_t After(const FileClusters& file) { return uint64_t{file.First} + file.Count; }

// Filled after `cluster` was taken: its last cluster, or its last file, lies past it.
bool FilledAfter(uint32_t cluster, const GrowthCandidate& candidate) {
  return candidate.LastCluster > cluster || (candidate.LastFile && candidate.LastFile->First > cluster);
}

constexpr int kMostFilesBetween = 64;

// Written one right after the other: the second file's clusters begin where
// the first's end.
bool WrittenInTurn(const FileClusters& lastFile, const FileClusters& firstFile) {
  return lastFile.Count != 0 && firstFile.Count != 0 && After(lastFile) == firstFile.First;
}

// Nothing taken between: the files written in turn, or either taking no cluster beside it.
bool NothingTakenBetween(const FileClusters& lastFile, const FileClusters& firstFile) {
  return lastFile.Count == 0 || firstFile.Count == 0 || WrittenInTurn(lastFile, firstFile);
}

}  // namespace

bool TakenAfterLastFile(uint32_t cluster, const FileClusters& lastFile, const FileClusters& firstFile,
                        const ClosedFolderFileAt& between) {
  if (lastFile.Count == 0 || firstFile.Count == 0) return false;
  uint64_t next = After(lastFile);
  for (int step = 0; step <= kMostFilesBetween; ++step) {
    if (next == firstFile.First) return true;                                       // data first
    if (next == cluster) return firstFile.First == uint64_t{cluster} + 1;           // entry first
    if (!between || next > cluster) return false;
    const std::optional<FileClusters> file = between(static_cast<uint32_t>(next));
    if (!file || file->Count == 0) return false;
    next = After(*file);
  }
  return false;
}

std::optional<uint32_t> FolderGrownInto(uint32_t cluster, const std::optional<FileClusters>& firstFile,
                                        std::span<const GrowthCandidate> candidates,
                                        const ClosedFolderFileAt& between) {
  if (!firstFile) return std::nullopt;
  const auto ruledOut = [&](const GrowthCandidate& candidate) {
    return candidate.SeamBreaks || candidate.SharesAName || candidate.DeletedBeforeIt ||
           FilledAfter(cluster, candidate);
  };
  // Taken together: the cluster right after the folder's last, nothing taken
  // between their entries' files.
  for (const GrowthCandidate& candidate : candidates) {
    if (!ruledOut(candidate) && uint64_t{candidate.LastCluster} + 1 == cluster && candidate.LastFile &&
        NothingTakenBetween(*candidate.LastFile, *firstFile)) {
      return candidate.Key;
    }
  }
  std::optional<uint32_t> shown;
  for (const GrowthCandidate& candidate : candidates) {
    if (ruledOut(candidate)) continue;
    // Not ruled out: it must be the one the order shows, and the only one.
    if (shown || !candidate.LastFile || !TakenAfterLastFile(cluster, *candidate.LastFile, *firstFile, between)) {
      return std::nullopt;
    }
    shown = candidate.Key;
  }
  return shown;
}

}  // namespace engine
