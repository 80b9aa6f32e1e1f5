#pragma once
// The cluster size a folder's own entries tell, for a folder that nothing else
// places: no boot sector's geometry puts it where it lies, no other folder pairs
// with it, no FAT is left. A writer takes free clusters in turn, so a file
// written right after another begins where that one's clusters end: read with
// the volume's cluster size, the first clusters the folder lists step by as many
// clusters as each file's size fills. With another size the same steps fit only
// where both sizes give a file the same number of clusters.

#include <cstdint>
#include <optional>
#include <span>

#include "fat/FatDirectoryParser.h"

namespace engine {

// The size, in sectors, among `sizes` whose clusters explain at least two steps
// between the first clusters of `items` (the folder's entries, live or deleted;
// its own cluster `ownCluster` stands among them) that each other size explains
// otherwise, and more than twice as many as it explains that this one does not.
// Nothing when no size does: a folder whose files were written among other
// folders' tells no size.
std::optional<uint32_t> ClusterSizeFromSpacing(std::span<const FatDirectoryItem> items, uint32_t ownCluster,
                                               std::span<const uint32_t> sizes);

}  // namespace engine
