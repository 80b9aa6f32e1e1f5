#include "ntfs/NtfsQuickScan.h"

#include <algorithm>
#include <bit>
#include <string>
#include <unordered_set>

#include "ntfs/ClusterBitmap.h"
#include "ntfs/LeftoverNames.h"
#include "ntfs/MftRecordStream.h"
#include "ntfs/MftRunMap.h"
#include "ntfs/NtfsFolderTree.h"
#include "ntfs/NtfsListing.h"
#include "ntfs/NtfsVolume.h"
#include "ntfs/RecordFields.h"
#include "ntfs/RecordTimes.h"
#include "scans/ResultsHandOver.h"

namespace engine {
namespace {

using ntfs::RecordBuffer;
using ntfs::RecordRead;

constexpr uint32_t kRootFolderId = ntfs::kRootRecord;
constexpr uint32_t kLostDirId = 0xFFFFFFFE;
constexpr uint64_t kRecordsPerReport = 16;

std::u16string Decimal(uint64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

int Percent(uint64_t done, uint64_t total) {
  if (total == 0) return 0;
  return static_cast<int>(std::min<uint64_t>(99, done * 100 / total));
}

// What one base record contributes to the tree lists.
struct WalkedRecord {
  std::optional<ntfs::FileNameInfo> Name;
  uint64_t Size = 0;
  uint64_t DataRecordSector = 0;
  bool HasData = false;           // an unnamed $DATA stream was found
  bool HasAttributeList = false;
};

// Gathers names and the data stream's size from the base record and its
// extension records; an extension is used only when it names this base record.
WalkedRecord ReadBaseRecord(EngineContext& ctx, const ntfs::MftRunMap& map, const ntfs::NtfsGeometry& geometry,
                            uint32_t recordNumber, uint64_t recordSector, std::span<const uint8_t> base) {
  WalkedRecord walked;
  // Listed once and read three ways: the walk meets every record of the volume.
  const std::vector<ntfs::Attribute> attributes = ntfs::ListAttributes(base);
  std::vector<ntfs::FileNameInfo> names = ntfs::AllFileNames(attributes);
  std::optional<uint64_t> size = ntfs::GetDataSize(attributes);
  if (size) walked.DataRecordSector = recordSector;

  if (const auto list = ntfs::ReadAttributeList(ctx, geometry, attributes, ntfs::ListReachOf(base))) {
    walked.HasAttributeList = true;
    const std::vector<uint32_t> segments = ntfs::SegmentRecords(recordNumber, *list);
    RecordBuffer segment{};
    for (std::size_t i = 1; i < segments.size(); ++i) {
      uint64_t sector = 0;
      if (!ntfs::Usable(ntfs::ReadMappedRecord(ctx, map, segments[i], segment, sector))) continue;
      const auto header = ntfs::ReadRecordHeader(segment);
      if (!header || header->BaseRecord != recordNumber) continue;
      const std::vector<ntfs::Attribute> segmentAttributes = ntfs::ListAttributes(segment);
      for (ntfs::FileNameInfo& name : ntfs::AllFileNames(segmentAttributes)) names.push_back(std::move(name));
      if (!size) {
        size = ntfs::GetDataSize(segmentAttributes);
        if (size) walked.DataRecordSector = sector;
      }
    }
  }
  if (const std::optional<std::size_t> shown = ntfs::DisplayNameIndex(names)) walked.Name = std::move(names[*shown]);
  walked.HasData = size.has_value();
  walked.Size = size.value_or(0);
  if (walked.DataRecordSector == 0) walked.DataRecordSector = recordSector;
  return walked;
}

bool IsDotName(const std::u16string& name) { return name == u"."; }

// ntfs-3g removes the name of a file whose attributes are spread over several
// records (it has an attribute list) when it deletes it, as Windows does not:
// the record, its runs and its data survive without a name in it or its list.
// Where the name sat in an extension record, that record often still holds it
// (ntfs/LeftoverNames.h); such files are listed once the walk has met every
// record.
bool LostItsName(const WalkedRecord& walked, uint8_t flags) {
  return !walked.Name && flags == 0 && walked.HasAttributeList && walked.HasData;
}

// A file of no surviving name is listed below "Lost Dir" under its record
// number, with the times its record keeps.
ntfs::FileNameInfo LostDirName(uint32_t recordNumber, const std::optional<ntfs::RecordTimes>& times) {
  ntfs::FileNameInfo name;
  name.Name = u"File" + Decimal(recordNumber);
  name.ParentRecord = kLostDirId;
  if (times) {
    name.CreationTime = times->Creation;
    name.ModificationTime = times->LastWrite;
  }
  return name;
}

// A deleted file the walk met without a name, listed after the walk.
struct NamelessFile {
  uint32_t RecordNumber = 0;
  ntfs::RecordHeader Header;
  uint64_t Sector = 0;
  WalkedRecord Walked;
  std::optional<ntfs::RecordTimes> Times;
};

// The folder of a live file that is counted, not listed: the parent of the name
// the list would show, read without copying names. Extension records are read
// only when they could hold a name that goes before the base record's own.
std::optional<uint32_t> CountedFileFolder(EngineContext& ctx, const ntfs::MftRunMap& map,
                                          const ntfs::NtfsGeometry& geometry, uint32_t recordNumber,
                                          uint64_t recordSector, std::span<const uint8_t> record,
                                          const ntfs::RecordHeader& header) {
  const ntfs::NameParents parents = ntfs::ReadNameParents(record, header);
  if (!parents.HasAttributeList) return parents.Display;
  // The base record's names come first: a Win32 one there is the name shown.
  if (parents.Win32) return parents.Win32;
  const WalkedRecord walked = ReadBaseRecord(ctx, map, geometry, recordNumber, recordSector, record);
  if (!walked.Name) return std::nullopt;
  return walked.Name->ParentRecord;
}

bool IsFolderRecord(uint8_t flags) { return flags == 2 || flags == 3; }

// A walk that counts live files reads nearly every record of the volume only to
// count one: the record stream's readers take that look (GlanceAtCountedFile),
// and the walk then touches the bytes only of the other records. The look gives
// what the walk below would decide from the record alone: a live file of its
// own base record counted in its folder, or without one, or nothing when the
// walk must read the record itself (any other record, and a file whose names
// may go on in extension records).
constexpr uint64_t kWalkReadsRecord = 0;
constexpr uint64_t kCountedWithoutFolder = 1;
constexpr uint64_t kCountedInFolder = uint64_t{1} << 32;  // | the folder's id

uint64_t GlanceAtCountedFile(std::span<const uint8_t> record, uint64_t recordNumber) {
  const auto number = static_cast<uint32_t>(recordNumber);  // the walk goes no further than 2^32 records
  const auto header = ntfs::ReadRecordHeader(record);
  if (!header || header->BaseRecord != 0) return kWalkReadsRecord;
  if (ntfs::OwnRecordNumber(record, *header).value_or(number) != number) return kWalkReadsRecord;
  if (IsFolderRecord(header->Flags) || (header->Flags & ntfs::kRecordInUse) == 0) return kWalkReadsRecord;
  const ntfs::NameParents parents = ntfs::ReadNameParents(record, *header);
  if (parents.HasAttributeList && !parents.Win32) return kWalkReadsRecord;
  const std::optional<uint32_t> folder = parents.HasAttributeList ? parents.Win32 : parents.Display;
  return folder ? kCountedInFolder | *folder : kCountedWithoutFolder;
}

// The folders the walk met files in, in the order it met them, and how many live
// files it counted in each (ResultStore.FileFoldersInOrder, UnlistedLiveFiles).
// Folder ids are record numbers, and the walk asks about one for nearly every
// record: ids up to a bound are kept in arrays, any larger one (a damaged
// reference) in a map.
class WalkedFileFolders {
 public:
  // The arrays grow to the largest id met, and no further than this.
  static constexpr uint32_t kDenseIds = 1u << 22;

  void Note(ResultStore& results, uint32_t folderId) {
    if (folderId < kDenseIds) {
      Grow(folderId);
      if (dense_[folderId].Met) return;
      dense_[folderId].Met = true;
    } else if (!sparseMet_.insert(folderId).second) {
      return;
    }
    results.FileFoldersInOrder.push_back(folderId);
  }

  void CountLive(ResultStore& results, uint32_t folderId) {
    Note(results, folderId);
    if (folderId < kDenseIds) {
      ++dense_[folderId].LiveFiles;
    } else {
      ++results.UnlistedLiveFiles[folderId];
    }
  }

  // Moves the counts kept in the arrays into the result store.
  void Finish(ResultStore& results) {
    for (uint32_t id = 0; id < dense_.size(); ++id) {
      if (dense_[id].LiveFiles != 0) results.UnlistedLiveFiles[id] += dense_[id].LiveFiles;
    }
    dense_.clear();
  }

 private:
  struct Folder {
    uint32_t LiveFiles = 0;
    bool Met = false;
  };

  void Grow(uint32_t folderId) {
    if (folderId < dense_.size()) return;
    dense_.resize(std::min<std::size_t>(kDenseIds, std::bit_ceil(std::size_t{folderId} + 1)));
  }

  std::vector<Folder> dense_;
  std::unordered_set<uint32_t> sparseMet_;
};

}  // namespace

bool WalkMftRecords(EngineContext& ctx) {
  ReleaseFatAndTreeLists(ctx);
  const VolumeParameters& volume = ctx.ActiveVolume;
  const ntfs::NtfsGeometry geometry = ntfs::GeometryOf(volume);
  const ntfs::MftRunMap map = ntfs::BuildMftRunMap(ctx, volume);
  if (map.RunCount() == 0) return false;
  const uint64_t totalSectors = map.RecordSectors();
  const uint64_t recordCount = std::min<uint64_t>(map.RecordCount(), UINT32_MAX);
  ResultStore& results = ctx.Results;
  results.FolderCount = 0;
  results.FileCount = 0;
  EngineHost& host = *ctx.Host;
  // Before the first record is read: a cluster given to a file from here on is
  // then known to have been taken since the scan, listed or not.
  results.NtfsBitmapAtScan = ntfs::ReadWholeClusterBitmap(ctx);

  // A save of the deleted files alone wants of the live ones only how many each
  // folder holds (and that their folders exist): nothing of them is listed.
  const bool countLiveOnly = ctx.ScanControl.CountLiveFilesOnly;
  WalkedFileFolders fileFolders;
  auto noteFileFolder = [&](uint32_t folderId) {
    if (countLiveOnly) fileFolders.Note(results, folderId);
  };
  auto reportFileCount = [&] {
    if (results.FileCount % 50 == 0 && ctx.ScanControl.ShowDetails != 0) {
      host.SetCounterText(ScanCounter::FilesFound, Decimal(static_cast<uint32_t>(results.FileCount)));
      return true;
    }
    return false;
  };

  auto listFile = [&](uint32_t recordNumber, uint64_t sector, ntfs::FileNameInfo& name, const WalkedRecord& walked,
                      bool deleted) {
    TreeFileNode file;
    file.Name = std::move(name.Name);
    file.Id = recordNumber;
    file.ParentId = name.ParentRecord;
    file.Time1 = name.CreationTime;
    file.Time2 = name.ModificationTime;
    file.Size = walked.Size;
    file.Deleted = deleted ? 1 : 0;
    file.DataRecordSector = walked.DataRecordSector <= UINT32_MAX ? static_cast<uint32_t>(walked.DataRecordSector)
                                                                   : static_cast<uint32_t>(sector);
    const TreeFileNode& stored = AddTreeFile(ctx, std::move(file));
    noteFileFolder(stored.ParentId);
    results.FileCount += 1;
    if (reportFileCount()) host.SetCounterText(ScanCounter::LastItem, stored.Name);
  };
  ntfs::LeftoverNames leftoverNames;
  std::vector<NamelessFile> nameless;

  // Folders are filed once all are known, so that cycles among them can be broken.
  // A deque: growing copies nothing, and its blocks come back to the heap for the
  // lists that follow instead of a large buffer going back to the system.
  std::deque<TreeFolderNode> folders;
  // Every record's clusters are logged as the walk passes it: who owns each
  // cluster is answered from them when a save asks (ownership/VolumeOwnership.h).
  ntfs::MftRecordStream records(ctx, map, ntfs::MftRecordStream::ReadAheadGains(),
                                countLiveOnly ? GlanceAtCountedFile : nullptr, &results.NtfsClaims);
  std::span<const uint8_t> record;
  int shownPercent = -1;
  bool walkedAll = true;
  for (uint64_t j = 0; j < recordCount; ++j) {
    if (StopRequested(ctx)) {
      walkedAll = false;
      break;
    }
    const auto recordNumber = static_cast<uint32_t>(j);
    uint64_t sector = ntfs::MftRecordToSector(map, j);
    if (sector == 0) continue;  // a sparse stretch of the MFT
    // Reports are marshalled to the user-interface thread: not one per record.
    if (j % kRecordsPerReport == 0 && ctx.ScanControl.ShowDetails != 0) {
      host.SetCounterText(ScanCounter::CurrentSector, Decimal(sector));
    }
    // A torn record is listed: its names and runs are there; the save names it damaged.
    const uint64_t unreadableBefore = ctx.ReadStats.UnreadableSectors.load();
    const ntfs::RecordRead read = records.Read(j, record, sector);
    if (!ntfs::Usable(read)) continue;
    const int percent = Percent((j + 1) * map.SectorsOfEachRecord(), totalSectors);
    if (percent != shownPercent) {
      host.SetProgressPos(Panel::Scan, percent);
      shownPercent = percent;
    }
    const uint64_t glance = records.Glanced().value_or(kWalkReadsRecord);
    if (glance != kWalkReadsRecord && sector <= UINT32_MAX) {
      if (glance == kCountedWithoutFolder) continue;
      fileFolders.CountLive(results, static_cast<uint32_t>(glance));
      results.FileCount += 1;
      reportFileCount();
      continue;
    }
    const auto header = ntfs::ReadRecordHeader(record);
    if (!header) continue;
    // Extension records belong to their base record, which lists them; a freed
    // one may hold the name its deleted file lost.
    if (header->BaseRecord != 0) {
      leftoverNames.Note(record, *header, recordNumber);
      continue;
    }
    // A record that names another number is a copy ($MFTMirr's) met beyond a damaged run.
    if (ntfs::OwnRecordNumber(record, *header).value_or(recordNumber) != recordNumber) continue;
    // Sector fields of the result lists are 32-bit.
    if (sector > UINT32_MAX) continue;

    const uint8_t flags = header->Flags;
    const bool folderRecord = IsFolderRecord(flags);
    if (countLiveOnly && !folderRecord && (flags & ntfs::kRecordInUse) != 0) {
      const std::optional<uint32_t> folderId =
          CountedFileFolder(ctx, map, geometry, recordNumber, sector, record, *header);
      if (!folderId) continue;
      fileFolders.CountLive(results, *folderId);
      results.FileCount += 1;
      reportFileCount();
      continue;
    }

    WalkedRecord walked = ReadBaseRecord(ctx, map, geometry, recordNumber, sector, record);
    // The save that follows starts from a file's base record: this one. Only
    // bytes read whole stand in for a read.
    const bool keep = countLiveOnly && !folderRecord && read == ntfs::RecordRead::Ok &&
                      ctx.ReadStats.UnreadableSectors.load() == unreadableBefore;
    if (LostItsName(walked, flags)) {
      if (keep) results.KeptRecords.Keep(recordNumber, record);
      nameless.push_back({recordNumber, *header, sector, std::move(walked), ntfs::ReadRecordTimes(record)});
      continue;
    }
    if (!walked.Name) continue;
    ntfs::FileNameInfo& name = *walked.Name;
    if (folderRecord) {
      if (IsDotName(name.Name)) continue;
      TreeFolderNode folder;
      folder.Name = std::move(name.Name);
      folder.Id = recordNumber;
      folder.ParentId = name.ParentRecord;
      folder.Time1 = name.CreationTime;
      folder.Time2 = name.ModificationTime;
      folder.Deleted = flags == 2 ? 1 : 0;
      folders.push_back(std::move(folder));
      if (folders.size() % 20 == 0 && ctx.ScanControl.ShowDetails != 0) {
        host.SetCounterText(ScanCounter::FoldersFound, Decimal(folders.size()));
      }
      continue;
    }
    if (keep) results.KeptRecords.Keep(recordNumber, record);
    listFile(recordNumber, sector, name, walked, (flags & ntfs::kRecordInUse) == 0);
  }
  for (NamelessFile& file : nameless) {
    std::optional<ntfs::FileNameInfo> name = leftoverNames.NameOf(ctx, map, file.RecordNumber, file.Header);
    if (!name) name = LostDirName(file.RecordNumber, file.Times);
    listFile(file.RecordNumber, file.Sector, *name, file.Walked, true);
  }
  fileFolders.Finish(results);
  ntfs::AppendFolderTree(ctx, folders);
  results.NtfsClaimsLogged = walkedAll;
  return true;
}

bool WalkMft(EngineContext& ctx, const FileFilterTable& filters) {
  if (!WalkMftRecords(ctx)) return false;
  SearchLostNtfsData(ctx);
  HandOverToResultsPage(
      ctx, [&](TreeItem root) { ctx.Host->ResultTreeAddNtfsFolders(root, kRootFolderId); },
      [&] { FillFileListFromTree(ctx, kRootFolderId, filters); });
  return true;
}

bool WalkMft(EngineContext& ctx) { return WalkMft(ctx, FileFilterTable{}); }

void SearchLostNtfsData(EngineContext& ctx) {
  EngineHost& host = *ctx.Host;
  ResultStore& results = ctx.Results;
  ctx.ScanControl.StopOrDone = 0;
  host.SetStatusText(Panel::Scan, u"Searching for Lost Data ( Step 1/2 )...");
  host.SetProgressPos(Panel::Scan, 0);
  AddTreeFolderUnique(ctx, TreeFolderNode{u"Lost Dir", kLostDirId, kRootFolderId, 0, 0, 0, 0});

  uint32_t lostNumber = 0;
  auto gatherParent = [&](uint32_t parentId) {
    if (parentId == kRootFolderId || results.FindTreeFolder(parentId) != nullptr) return;
    AddTreeFolderUnique(ctx, TreeFolderNode{u"Dir" + Decimal(lostNumber), parentId, kLostDirId, 0, 0, 0, 0});
    ++lostNumber;
  };

  // The folder list grows while it is walked: gathered folders are looked at too.
  for (std::size_t i = 0; i < results.TreeFolders.size(); ++i) {
    if (StopRequested(ctx)) break;
    host.SetProgressPos(Panel::Scan, Percent(i, static_cast<uint64_t>(std::max(results.FolderCount, 1))));
    gatherParent(results.TreeFolders[i].ParentId);
  }
  host.SetStatusText(Panel::Scan, u"Searching for Lost Data ( Step 2/2 )...");
  // A walk that listed only some files kept the folders of all of them, in order.
  const bool byFolderOrder = !results.FileFoldersInOrder.empty();
  const std::size_t steps = byFolderOrder ? results.FileFoldersInOrder.size() : results.TreeFiles.size();
  for (std::size_t i = 0; i < steps; ++i) {
    if (StopRequested(ctx)) break;
    host.SetProgressPos(Panel::Scan, Percent(i, static_cast<uint64_t>(std::max(results.FileCount, 1))));
    gatherParent(byFolderOrder ? results.FileFoldersInOrder[i] : results.TreeFiles[i].ParentId);
  }
  ctx.ScanControl.StopOrDone = 0;
}

}  // namespace engine
