#pragma once
// Which folder a piece below "Lost Dir" belongs to, by the 8.3 names its live
// entries hold. A piece is a run of directory clusters whose place in a chain
// neither the FAT, nor the long names at the seams, nor the place among the
// folders told. It is of a folder that may go on (an end of the clusters read of
// it is full, with nothing known after it, or a piece still open may be the
// folder's), and of none holding one of the piece's live 8.3 names already
// (fat/LiveDirectoryEntries.h): where one folder is left, the piece is that folder's,
// and its names rule that folder out for the pieces still lost. A folder's
// entries end once: a piece ending with its end mark goes in no folder whose end
// mark was read or placed already, and where two such pieces could each only be
// one folder's, the names tell none. Neither where a
// cluster lies nor how it meets another is weighed: a folder may grow into a
// cluster freed before its last, or go on in a cluster that was not read.
//
// The names only rule folders out, so they choose among the folders read: the
// caller asks nothing where a live folder is listed whose clusters could not be
// read (whose names are not known), nor gives deleted folders (their entries are
// deleted before them, so a piece holding a live entry is none of theirs); a
// piece without a live name stays lost.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "fat/LiveDirectoryEntries.h"

namespace engine {

// A found folder, or a piece, and what its clusters read hold.
struct NamedClusters {
  uint32_t Key = 0;
  ShortNameSet Names;  // the live 8.3 names
  bool Open = false;   // its last cluster read is full, with nothing known after it;
                       // else its end mark was read
};

// The folder of each piece only one folder can hold, by the piece's key.
std::unordered_map<uint32_t, uint32_t> FoldersOfLostPieces(std::vector<NamedClusters> folders,
                                                           const std::vector<NamedClusters>& pieces);

}  // namespace engine
