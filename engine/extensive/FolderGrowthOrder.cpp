#include "extensive/FolderGrowthOrder.h"

namespace engine {
namespace {

// The cluster after a file's last: where the next cluster taken lies.
uint64_t After(const FileClusters& file) { return uint64_t{file.First} + file.Count; }

// Filled after `cluster` was taken: its last cluster, or its last file, lies past it.
bool FilledAfter(uint32_t cluster, const GrowthCandidate& candidate) {
  return candidate.LastCluster > cluster || (candidate.LastFile && candidate.LastFile->First > cluster);
}

}  // namespace

bool TakenAfterLastFile(uint32_t cluster, const FileClusters& lastFile, const FileClusters& firstFile) {
  if (lastFile.Count == 0 || firstFile.Count == 0) return false;
  const bool entryFirst = After(lastFile) == cluster && firstFile.First == uint64_t{cluster} + 1;
  const bool dataFirst = After(firstFile) == cluster && After(lastFile) == firstFile.First;
  return entryFirst || dataFirst;
}

std::optional<uint32_t> FolderGrownInto(uint32_t cluster, const std::optional<FileClusters>& firstFile,
                                        std::span<const GrowthCandidate> candidates) {
  if (!firstFile) return std::nullopt;
  std::optional<uint32_t> shown;
  for (const GrowthCandidate& candidate : candidates) {
    if (candidate.SeamBreaks || candidate.SharesAName || FilledAfter(cluster, candidate)) continue;
    // Not ruled out: it must be the one the order shows, and the only one.
    if (shown || !candidate.LastFile || !TakenAfterLastFile(cluster, *candidate.LastFile, *firstFile)) {
      return std::nullopt;
    }
    shown = candidate.Key;
  }
  return shown;
}

}  // namespace engine
