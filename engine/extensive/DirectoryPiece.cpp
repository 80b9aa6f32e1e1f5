/*
 * Decodes a piece of a directory entry by entry and turns what it finds into results. An entry for
 * a file becomes a new record, while an entry for a folder only completes a record already in the
 * result store. Decoding stops at the end mark, at an entry that cannot be decoded or at the end
 * of the piece; only the end mark sets the caller's flag.
 */
#include "extensive/DirectoryPiece.h"

#include "fat/FatDirectoryEntry.h"
#include "results/ResultStore.h"

namespace engine {

void ParseDirectoryPiece(EngineContext& ctx, std::span<const uint8_t> bytes, const DirectoryPieceRequest& request,
                         bool& reachedEnd) {
  const bool fat32 = ctx.ActiveVolume.FileSystemCode == kFileSystemFat32;
  constexpr size_t kEntriesPerSector = kSectorSize / kDirEntrySize;
  // The smaller count wins, so a short buffer cuts the piece and a partial last sector is ignored.
  const size_t sectorCount = std::min<size_t>(request.SectorCount, bytes.size() / kSectorSize);
  const std::span<const uint8_t> piece = bytes.first(sectorCount * kSectorSize);
  for (size_t sector = size_t{request.FirstEntry} / kEntriesPerSector; sector < sectorCount; ++sector) {
    // FirstEntry counts across sectors: with 16 entries a sector, 18 starts at entry 2 of sector
    // 1, and later sectors start at entry 0.
    const size_t first = sector == request.FirstEntry / kEntriesPerSector ? request.FirstEntry % kEntriesPerSector : 0;
    for (size_t entry = first; entry < kEntriesPerSector; ++entry) {
      const size_t offset = sector * kSectorSize + entry * kDirEntrySize;
      const auto parsed = DecodeShortEntry(piece, offset, fat32);
      // Leaves reachedEnd untouched, so the caller does not take this for the directory's end.
      if (!parsed) return;
      if (parsed->FirstByte == 0) {
        reachedEnd = true;
        return;
      }
      if (parsed->Attributes == kAttrLongName) continue;
      // An empty file has no cluster; any other entry without one is no file's.
      const bool emptyFile = parsed->Size == 0 && (parsed->Attributes & (kAttrDirectory | kAttrVolumeLabel)) == 0;
      if (parsed->FirstCluster == 0 && !emptyFile) continue;
      // Takes the whole piece, not just the entries from FirstEntry on, since a long name may
      // begin in an earlier sector.
      std::u16string name = AssembleLongFileName(piece, offset).value_or(parsed->ShortName);
      if (name.empty()) continue;
      const uint32_t deleted = request.InheritedDeleted || parsed->Deleted ? 1 : 0;

      if ((parsed->Attributes & kAttrDirectory) != 0 && parsed->Size == 0) {
        // The raw scan found this folder by its cluster; its entry gives it its name.
        FatFolderEntry* folder = ctx.Results.FindFatFolder(parsed->FirstCluster);
        // The parent must match too: an entry elsewhere that names the same cluster must not
        // rename this folder.
        if (folder != nullptr && folder->ParentCluster == request.ParentCluster) {
          folder->Name = std::move(name);
          folder->Deleted = deleted;
          folder->Times = parsed->Times;
        }
        continue;
      }
      FatFileEntry file;
      file.Name = std::move(name);
      file.FirstCluster = parsed->FirstCluster;
      file.ParentCluster = request.ParentCluster;
      file.WriteDate = parsed->WriteDate;
      file.AccessDate = parsed->AccessDate;
      file.Times = parsed->Times;
      file.Size = parsed->Size;
      file.Deleted = deleted;
      AddFatFile(ctx, std::move(file));
      ctx.Results.FileCount += 1;
    }
  }
}

}  // namespace engine
