#pragma once
// Which folder a directory cluster that no chain, seam or subfolder places was
// taken for, by the order the volume's clusters were taken in. A writer takes
// the next free cluster each time it needs one, so a folder's next cluster lies
// right beside the files written about when it filled:
//  - a writer that makes a file's entry before its data (a file-system driver)
//    takes the folder's next cluster X when the entry no longer fits: the file
//    whose clusters end at X - 1 is the last entry of the folder's previous
//    cluster, and X's first file begins at X + 1;
//  - one that writes the data first (mtools) takes X after the data of the file
//    whose entry is X's first: that file's clusters end at X - 1, and begin
//    where those of the last entry of the folder's previous cluster end.
// That order alone does not tell the folder: written in turns, another folder's
// last file stands as well beside X's first. So a cluster goes on a folder only
// where that order shows it and every other folder that may go on is ruled out:
// its last cluster does not fit on X at the seam (fat/DirectorySeam.h), it
// holds one of X's live 8.3 names (no folder holds two live entries of one
// name), it is a deleted folder and X holds a live entry, or it was filled
// after X was taken (its last cluster, or the file of
// its last entry, lies past X: the volume's free clusters are taken in order,
// so a folder whose last file came after X grew into another cluster).
// A writer that takes a folder's clusters together, after its files (one
// mcopy of many files), takes them in a row: X right after the folder's last,
// the file of X's first entry written right after that of its last (or either
// taking no cluster beside it: an empty file, a subfolder), is that folder's; a
// writer that takes them one at a time takes file data between. The files
// other folders that ended wrote meanwhile stand between without telling
// against it: those folders took no cluster then.
// Where folders that may go on are not all ruled out (one unread, one that
// ended with its cluster full), nothing places the cluster: a writer that
// turned to another folder at the very entry that filled a cluster leaves the
// same order of writes as one that went on.
// Clusters freed and taken again break that order: a folder that grew into a
// freed cluster before its last is not placed by it, and a cluster placed by it
// is said to be (its files at their path by inference, not by a record).

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace engine {

// The clusters of a file as its entry gives them: the first, and as many as
// its size fills (a file written on free clusters takes them in a row). An
// entry that takes none beside it (an empty file, a folder: its clusters lie
// apart) has a Count of 0.
struct FileClusters {
  uint32_t First = 0;
  uint32_t Count = 0;
};

// The file that begins at a cluster, where its entry was read in a folder that
// cannot go on (it ended); nothing where no such file is known there.
using ClosedFolderFileAt = std::function<std::optional<FileClusters>(uint32_t cluster)>;

// A folder that may go on in the cluster weighed (its last cluster read is
// full, no end mark in it), with what tells whether it did.
struct GrowthCandidate {
  uint32_t Key = 0;
  uint32_t LastCluster = 0;                // its last directory cluster read
  std::optional<FileClusters> LastFile;    // the file of that cluster's last whole entry
  bool SeamBreaks = false;                 // the cluster cannot follow it at the seam
  bool SharesAName = false;                // it holds one of the cluster's live 8.3 names
  bool DeletedBeforeIt = false;            // a deleted folder, the cluster holding a live
                                           // entry (a folder's entries are deleted before it)
};

// Whether the files around `cluster` show it taken for the folder whose last
// cluster ends with the entry of `lastFile`, its own first entry's file being
// `firstFile` (either writing order). Files between them whose folders ended
// (`between`) were written meanwhile by those folders, which took no cluster.
bool TakenAfterLastFile(uint32_t cluster, const FileClusters& lastFile, const FileClusters& firstFile,
                        const ClosedFolderFileAt& between = {});

// The one folder of `candidates` that the order shows `cluster` was taken for,
// every other ruled out; nothing when none or where any other is not ruled out.
std::optional<uint32_t> FolderGrownInto(uint32_t cluster, const std::optional<FileClusters>& firstFile,
                                        std::span<const GrowthCandidate> candidates,
                                        const ClosedFolderFileAt& between = {});

}  // namespace engine
