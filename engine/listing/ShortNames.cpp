/*
 * Finds 8.3 names that differ from the names the results show. FAT is done a folder at a time, by
 * decoding each item's short entry again and comparing it with the item's name; NTFS is done a
 * record at a time, and only after the record proves to be the entry asked for. An empty result
 * stands both for no such name and for a source that could not be read.
 */
#include "listing/ShortNames.h"

#include <optional>
#include <span>

#include "copyout/FatFolderEntries.h"
#include "fat/FatDirectoryEntry.h"
#include "fat/FatGeometry.h"
#include "ntfs/RecordFields.h"

namespace engine {

std::vector<FatShortName> ReadFatShortNames(EngineContext& ctx, uint32_t folderKey) {
  std::vector<FatShortName> names;
  const std::optional<FatLayout> layout = CurrentFatLayout(ctx);
  if (!layout) return names;
  const FatFolderEntries folder = ReadFatFolderEntries(ctx, *layout, folderKey);
  for (const FatDirectoryItem& item : folder.Items) {
    const std::optional<FatShortEntry> entry = DecodeShortEntry(folder.Bytes, item.EntryOffset, folder.Fat32);
    if (!entry || entry->ShortName.empty()) continue;
    if (entry->Deleted) {
      // Its name is its short entry's, "x" and all: no long name was left of it.
      if (item.Deleted && entry->ShortName == item.Name)
        names.push_back({{}, item.Name, item.FirstCluster, item.IsFolder, true});
    } else if (entry->ShortName != item.Name) {
      // An entry shown by its short name adds nothing; one shown as "Holiday photos" with the
      // short entry "HOLIDA~1" gives a pair.
      names.push_back({entry->ShortName, item.Name, item.FirstCluster, item.IsFolder, false});
    }
  }
  return names;
}

std::u16string ReadNtfsDosName(EngineContext& ctx, ntfs::MftRecordReader& records, const NtfsRecordPlace& place,
                               uint32_t parent, std::u16string_view name) {
  ntfs::RecordBuffer buffer;
  // Sector 0 means no sector was given, so the record is then read by its number.
  const ntfs::RecordRead read = place.FoundAtSector != 0 ? records.ReadFoundAt(ctx, place.FoundAtSector, buffer)
                                                         : records.Read(ctx, place.Number, buffer);
  if (!ntfs::Usable(read)) return {};
  const std::span<const uint8_t> record(buffer.data(), buffer.size());
  const std::optional<ntfs::FileNameInfo> shown = ntfs::FindDisplayName(record);
  if (!shown || shown->Name != name || shown->ParentRecord != parent) return {};
  const std::optional<ntfs::FileNameInfo> dos = ntfs::FindFileName(record, ntfs::kNamespaceDos);
  // The parent is checked again because a record can hold names in several folders, and the DOS
  // name found may belong to another of them.
  if (!dos || dos->ParentRecord != parent || dos->Name == name) return {};
  return dos->Name;
}

}  // namespace engine
