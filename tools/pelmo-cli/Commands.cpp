#include "Commands.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

#include "CommandSupport.h"
#include "ConsoleHost.h"
#include "ImageSession.h"
#include "ResultSaving.h"
#include "VolumeTree.h"
#include "drives/DriveEnumeration.h"
#include "drives/SectorRange.h"
#include "extensive/ExtensiveScan.h"
#include "extensive/FileSystemScan.h"
#include "extensive/FoundFatTree.h"
#include "partitions/LostPartitionSearch.h"
#include "partitions/PartitionTable.h"
#include "scans/QuickScan.h"

namespace cli {
namespace {

// Said below a suggested Extensive Scan for FAT32 when the file system is not known.
constexpr char kOtherFileSystems[] = "(--fs fat16 or --fs ntfs searches for the other file systems)";

// The volumes of a whole-disk image, and how many sectors the image holds.
struct DiskVolumes {
  std::vector<engine::PartitionEntry> Volumes;
  uint64_t ImageSectors = 0;
};

// The volumes of a whole-disk image: those its partition table lists and, unless
// `tableOnly`, those the search for lost partitions finds beyond it.
DiskVolumes FindPartitions(const ImageChoice& image, bool tableOnly = false) {
  ImageSession session(image.Path, ImageRole::PhysicalDisk, image.BadSectors);
  engine::EngineContext& ctx = session.Context();
  if (!engine::ReadPartitionTable(ctx, 0)) throw std::runtime_error("cannot read the partition table of " + image.Path);
  if (!tableOnly) engine::SearchLostPartitions(ctx);
  return {{ctx.PartitionTable.begin(), ctx.PartitionTable.begin() + ctx.PartitionCount}, session.SectorCount()};
}

bool FitsSectorFields(const engine::PartitionEntry& volume) {
  return !engine::ReachesBeyondSectorFields(volume.StartSector, volume.SectorCount);
}

// "volume 2 reaches beyond sector 4294967295 ...": said of a volume no scan can read.
std::string BeyondSectorFieldsLine(size_t number, const engine::PartitionEntry& volume) {
  return "volume " + std::to_string(number) + " reaches beyond sector 4294967295 (it ends at sector " +
         std::to_string(volume.StartSector + volume.SectorCount - 1) +
         ") and cannot be scanned: the program keeps sector numbers in 32 bits, which reach no further than "
         "the disk's first 2 TiB";
}

// How many of a volume's sectors an image that ends before the volume does holds;
// nothing when the image holds it whole.
std::optional<uint64_t> SectorsHeldOf(const engine::PartitionEntry& volume, uint64_t imageSectors) {
  const uint64_t end = uint64_t{volume.StartSector} + volume.SectorCount;
  if (end <= imageSectors) return std::nullopt;
  return imageSectors > volume.StartSector ? imageSectors - volume.StartSector : 0;
}

// "; the image holds only the first 22528 of them (11 MB)" for a volume the image cuts short.
std::string HeldPart(const engine::PartitionEntry& volume, uint64_t imageSectors) {
  const std::optional<uint64_t> held = SectorsHeldOf(volume, imageSectors);
  if (!held) return {};
  return "; the image holds only the first " + std::to_string(*held) + " of them (" +
         SizeText(*held * engine::kSectorSize) + ")";
}

// What to do with an image of a whole disk given where a volume is wanted: the
// volumes on it, and the commands that read one (quick reads a volume from the
// image's first sector, so the volume is copied out for it).
std::string DiskImageAdvice(const std::string& path, const DiskVolumes& disk, const OutputChoice& output) {
  const std::vector<engine::PartitionEntry>& volumes = disk.Volumes;
  const std::string image = ShellWord(path);
  std::string text = path + " is an image of a whole disk: it begins with a partition table, not with a volume.\n"
                            "Its volumes, as `pelmo-cli partitions " + image + "` lists them:\n";
  for (size_t i = 0; i < volumes.size(); ++i) {
    const engine::PartitionEntry& volume = volumes[i];
    text += "  " + std::to_string(i + 1) + ": " + FileSystemName(volume.FileSystemCode) + " from sector " +
            std::to_string(volume.StartSector) + ", " + Counted(volume.SectorCount, "sector", "sectors") + " (" +
            SizeText(volume.SectorCount * engine::kSectorSize) + ")" + HeldPart(volume, disk.ImageSectors) + "\n";
    if (!FitsSectorFields(volume)) text += "  " + BeyondSectorFieldsLine(i + 1, volume) + "\n";
  }
  // The commands for the first volume of a file system the engine reads (a GPT
  // disk lists its protective entry first) within the first 2 TiB.
  const auto readable = std::find_if(volumes.begin(), volumes.end(), [](const engine::PartitionEntry& volume) {
    return (volume.FileSystemCode == engine::kFileSystemFat16 || volume.FileSystemCode == engine::kFileSystemFat32 ||
            volume.FileSystemCode == engine::kFileSystemNtfs) &&
           FitsSectorFields(volume);
  });
  if (readable == volumes.end()) {
    return text + "None of them is a FAT16, FAT32 or NTFS volume; an Extensive Scan searches the whole disk for one:\n" +
           SuggestedCommand("pelmo-cli extensive " + image + " --fs fat32", output) + "\n" + kOtherFileSystems +
           HowToSave(output);
  }
  const std::string number = std::to_string(readable - volumes.begin() + 1);
  const std::string start = std::to_string(readable->StartSector), count = std::to_string(readable->SectorCount);
  const std::string copy = ShellWord(std::filesystem::path(path).stem().string() + "-volume" + number + ".img");
  text += "A Quick Scan reads an image of one volume. To read volume " + number + ", copy it into one (" +
          SizeText(readable->SectorCount * engine::kSectorSize) + ") and scan the copy:\n"
          "  dd if=" + image + " of=" + copy + " bs=512 skip=" + start + " count=" + count + "\n" +
          SuggestedCommand("pelmo-cli quick " + copy, output, true) + "\n"
          "or search its sectors in place with an Extensive Scan:\n" +
          SuggestedCommand("pelmo-cli extensive " + image + " --fs " + FileSystemOption(readable->FileSystemCode) +
                               " --start " + start + " --count " + count,
                           output, true) +
          HowToSave(output);
  return text;
}

// Why a Quick Scan could not read the image's volume, and what to try. The
// scan's own message has told any other reason (a file system the engine names
// but does not read, a range beyond 32 bits). An image cut short is named as
// such, and an Extensive Scan offered only where it holds some of the folders
// and files.
int QuickScanGaveUp(const ImageChoice& image, ImageSession& session, const OutputChoice& output) {
  engine::EngineContext& ctx = session.Context();
  const uint16_t code = ctx.SourceSelection.FileSystemCode;
  const std::string extensive = "pelmo-cli extensive " + ShellWord(image.Path) + " --fs ";
  if (ctx.ScanControl.ParametersNotFound == 0 || !engine::UnsupportedFileSystemAt(ctx, 0).empty()) return 1;
  if (code != engine::kFileSystemUnknown && TellImageCutShort(session)) {
    if (const std::optional<std::string> none = NoFilesInCutImage(session)) {
      std::fprintf(stderr, "%s\n", none->c_str());
    } else {
      std::fprintf(stderr,
                   "a Quick Scan cannot read the volume from the part of it the image holds; an Extensive Scan "
                   "searches those sectors for its folders and files:\n%s%s\n",
                   SuggestedCommand(extensive + FileSystemOption(code), output).c_str(), HowToSave(output).c_str());
    }
    return 1;
  }
  if (code != engine::kFileSystemUnknown) {
    std::fprintf(stderr,
                 "the %s volume's boot sector or records are damaged beyond what a Quick Scan reads; an Extensive "
                 "Scan searches all its sectors for its folders and files:\n%s%s\n",
                 FileSystemName(code), SuggestedCommand(extensive + FileSystemOption(code), output).c_str(),
                 HowToSave(output).c_str());
    return 1;
  }
  const DiskVolumes disk = FindPartitions(image);
  if (!disk.Volumes.empty()) {
    std::fprintf(stderr, "pelmo-cli: %s\n", DiskImageAdvice(image.Path, disk, output).c_str());
    return 2;
  }
  std::fprintf(stderr,
               "quick scan found no FAT16, FAT32 or NTFS volume: neither the first sector of %s nor a backup of it "
               "is a boot sector, and it holds no partition table. If it is a damaged volume, an Extensive Scan "
               "searches all its sectors for one:\n%s\n%s%s\n",
               image.Path.c_str(), SuggestedCommand(extensive + "fat32", output).c_str(), kOtherFileSystems,
               HowToSave(output).c_str());
  return 1;
}

// What a Quick Scan that found nothing the user asked for means. The volume's
// own allocation records tell an empty or formatted volume from one whose
// folders are lost: space in use that no file found accounts for.
std::string QuickFoundNothing(ImageSession& session, const ResultCounts& found, const OutputChoice& output) {
  engine::EngineContext& ctx = session.Context();
  const uint16_t code = ctx.ActiveVolume.FileSystemCode;
  const std::string command =
      "pelmo-cli extensive " + ShellWord(session.ImagePath()) + " --fs " + FileSystemOption(code);
  // A volume formatted or with its folders lost: every file of the old one is what the user is after.
  const std::string extensive = SuggestedCommand(command, output) + HowToSave(output);
  const uint64_t files = found.Files - found.FileSystemFiles;
  if (files != 0) {
    return "quick scan found no deleted file, so nothing was saved (the volume lists " +
           Counted(files, "file that is", "files that are") +
           " not deleted). An Extensive Scan also finds the files of deleted folders whose entries were "
           "overwritten:\n" + SuggestedCommand(command, output, true);
  }
  if (const std::optional<std::string> none = NoFilesInCutImage(session)) return "quick scan found no files: " + *none;
  const char* records = code == engine::kFileSystemNtfs ? "the volume's $Bitmap" : "the volume's FAT";
  const std::optional<engine::VolumeSpace> space = session.CountSpace();
  if (!space) return "quick scan found no files. An Extensive Scan searches every sector for folders and files:\n" + extensive;
  const uint64_t used = space->TotalBytes - space->FreeBytes;
  const uint64_t unaccounted = used > found.FileSystemBytes ? used - found.FileSystemBytes : 0;
  // What the file system takes for itself beyond the files listed: a cluster for
  // each FAT folder found and the FAT32 root; NTFS's indexes and the streams no
  // listed file shows ($Secure's, for one) stay well under 1 MiB.
  const uint64_t clusterBytes = uint64_t{ctx.ActiveVolume.SectorsPerCluster} * engine::kSectorSize;
  const uint64_t ownStructures = code == engine::kFileSystemNtfs ? uint64_t{1} << 20 : (found.Folders + 1) * clusterBytes;
  if (unaccounted > ownStructures) {
    return "quick scan found no files, yet " + std::string(records) + " marks " + SizeText(unaccounted) +
           " in use that no file found accounts for: its folders may be damaged or overwritten. Try an Extensive "
           "Scan, which searches every sector for folders and files:\n" + extensive;
  }
  return "quick scan found no files, and " + std::string(records) +
         " marks no space in use beyond the file system's own: the volume is empty, or was formatted. The files of "
         "a volume formatted since may be found by an Extensive Scan, which searches every sector for the folders "
         "of the file system before:\n" + extensive;
}

// Reads the found volume `number` (1-based) as --volume does.
void ReadFoundVolume(engine::EngineContext& ctx, int number) {
  ctx.ActiveVolume = ctx.Results.FoundVolumes[static_cast<std::size_t>(number - 1)];
  ctx.ActiveVolumeNumber = static_cast<uint16_t>(number);
  ctx.ScanControl.StopOrDone = 0;
  ctx.ScanControl.Running = 1;
  engine::FileSystemScanThreadProc(ctx, engine::FileFilterTable{});
}

// The path of a found FAT folder from the volume's root ("Lost Dir" a folder too).
std::string FoundFatFolderPath(engine::EngineContext& ctx, uint32_t key) {
  constexpr int kDeepestFolder = 256;  // a damaged volume's folders may name each other
  std::string path;
  for (int depth = 0; depth < kDeepestFolder && key != 0; ++depth) {
    const engine::FatFolderEntry* folder = ctx.Results.FindFatFolder(key);
    if (folder == nullptr) break;
    path = "/" + ToUtf8(folder->Name) + path;
    key = folder->ParentCluster;
  }
  return path.empty() ? "/" : path;
}

// Where a found FAT folder's later clusters were joined to it by long names
// whose entries run on from one cluster into the next, the report says so.
void SayFoldersJoinedBySeam(engine::EngineContext& ctx) {
  const std::vector<uint32_t>& joined = ctx.Results.FatFoldersJoinedBySeam;
  if (joined.empty()) return;
  std::fprintf(stderr,
               "the later clusters of %s, which the FAT no longer chains, were joined to %s by long names whose "
               "entries run on from one cluster into the next (their numbers and checksums agree)\n",
               Counted(joined.size(), "folder", "folders").c_str(), joined.size() == 1 ? "it" : "them");
  for (const uint32_t key : joined) std::fprintf(stderr, "    %s\n", FoundFatFolderPath(ctx, key).c_str());
}

// What an Extensive Scan whose chosen volume holds nothing asked for says: the
// other volumes it found that hold files (deleted ones, where only those are
// asked for), each read to count them, with the command that reads each.
std::string ChosenVolumeEmpty(const ImageChoice& image, engine::EngineContext& ctx, uint16_t fileSystemCode,
                              const RangeChoice& range, int chosen, const OutputChoice& output) {
  const bool deletedOnly = output.SaveFolder && output.DeletedOnly;
  const std::string what = deletedOnly ? "deleted files" : "files";
  std::string text = "extensive scan found no " + what + " in volume " + std::to_string(chosen);
  const int volumes = static_cast<int>(ctx.Results.FoundVolumes.size());
  if (volumes < 2) return text;
  std::string command = "pelmo-cli extensive " + ShellWord(image.Path) + " --fs " + FileSystemOption(fileSystemCode);
  if (range.Start) command += " --start " + std::to_string(*range.Start);
  if (range.Count) command += " --count " + std::to_string(*range.Count);
  std::vector<std::string> holding;
  std::string commands;
  for (int number = 1; number <= volumes; ++number) {
    if (number == chosen) continue;
    ReadFoundVolume(ctx, number);
    const ResultCounts found = CountResults(ctx);
    const uint64_t files = deletedOnly ? found.DeletedFiles : found.Files - found.FileSystemFiles;
    if (files == 0) continue;
    holding.push_back("volume " + std::to_string(number) + " holds " + Counted(files, "file", "files") +
                      (deletedOnly ? "" : " (" + std::to_string(found.DeletedFiles) + " deleted)"));
    commands += "\n" + SuggestedCommand(command + " --volume " + std::to_string(number), output, true);
  }
  if (holding.empty()) {
    return text + ", nor in " + (volumes == 2 ? "the other volume" : "any of the other " + std::to_string(volumes - 1) + " volumes") +
           " it found";
  }
  text += "; ";
  for (std::size_t i = 0; i < holding.size(); ++i) text += (i == 0 ? "" : i + 1 == holding.size() ? " and " : ", ") + holding[i];
  return text + (holding.size() == 1 ? ", which this reads:" : "; these read them:") + commands + HowToSave(output);
}

// After an Extensive Scan for one file system found none: the volume the image
// begins with when it is of another file system the engine reads, and the
// commands that read it; empty otherwise.
std::string OtherFileSystemAdvice(ImageSession& session, uint16_t searched, const OutputChoice& output) {
  const uint16_t held = session.Volume().FileSystemCode;
  if (held == engine::kFileSystemUnknown || held == searched) return {};
  const std::string image = ShellWord(session.ImagePath());
  return std::string("; the image begins with a ") + FileSystemName(held) + " volume, which a Quick Scan reads:\n" +
         SuggestedCommand("pelmo-cli quick " + image, output) +
         "\nand an Extensive Scan searches for the folders and files of its file system:\n" +
         SuggestedCommand("pelmo-cli extensive " + image + " --fs " + FileSystemOption(held), output) +
         HowToSave(output);
}

}  // namespace

int RunQuickScan(const ImageChoice& image, const OutputChoice& output) {
  ImageSession session(image.Path, ImageRole::LogicalDrive, image.BadSectors);
  // A whole disk is told by its first sector, before any scan reads the rest:
  // no boot sector there, but a partition table listing volumes. The backup
  // boot sector on the image's last sector is then its last partition's.
  const engine::VolumeIdentity& identity = session.Volume();
  const bool bootSectorFirst = identity.FileSystemCode != engine::kFileSystemUnknown && !identity.BackupBootSector;
  if (!bootSectorFirst && identity.UnsupportedFileSystem.empty() && !FindPartitions(image, true).Volumes.empty()) {
    std::fprintf(stderr, "pelmo-cli: %s\n", DiskImageAdvice(image.Path, FindPartitions(image), output).c_str());
    return 2;
  }
  engine::EngineContext& ctx = session.Context();
  ctx.RecoveryMode = engine::kModeQuickScan;
  // Saving the deleted files without a list: live files need only be counted.
  ctx.ScanControl.CountLiveFilesOnly = output.SaveFolder && output.DeletedOnly && !output.List;
  if (engine::QuickScanThreadProc(ctx, engine::FileFilterTable{}) != 1) return QuickScanGaveUp(image, session, output);
  if (const std::optional<uint64_t> backup = session.Volume().BackupBootSector) {
    std::fprintf(stderr,
                 "the volume's boot sector (sector 0) is damaged; Quick Scan read its backup copy at sector %llu\n",
                 static_cast<unsigned long long>(*backup));
  }
  return Deliver(session, output,
                 [&](const ResultCounts& found) { return QuickFoundNothing(session, found, output); });
}

int RunExtensiveScan(const ImageChoice& image, uint16_t fileSystemCode, const RangeChoice& range,
                     std::optional<int> volume, const OutputChoice& output) {
  ImageSession session(image.Path, ImageRole::LogicalDrive, image.BadSectors);
  engine::EngineContext& ctx = session.Context();
  ctx.RecoveryMode = engine::kModeExtensiveScan;
  ChooseRangeOrWhole(session, fileSystemCode, range);
  engine::PrepareExtensiveScan(ctx);
  engine::ExtensiveScanThreadProc(ctx);
  // Refused for its size, as the scan has said: nothing was searched.
  if (engine::ChosenRangeBeyond32Bits(ctx)) return 1;
  const auto& found = ctx.Results.FoundVolumes;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const engine::FoundVolume& v = found[i];
    // A volume found by its folders alone, without its boot sector, has no known end.
    const std::string end = v.EndSector != 0 ? "end sector " + std::to_string(v.EndSector)
                                             : "its end not known (found by its folders, not by its boot sector)";
    std::fprintf(stderr, "volume %zu: %s, cluster base %u, %s per cluster, %s\n", i + 1,
                 FileSystemName(v.FileSystemCode), v.ClusterBase,
                 Counted(v.SectorsPerCluster, "sector", "sectors").c_str(), end.c_str());
  }
  if (found.empty()) {
    std::fprintf(stderr, "extensive scan found no %s volume%s\n", FileSystemName(fileSystemCode),
                 OtherFileSystemAdvice(session, fileSystemCode, output).c_str());
    return 1;
  }
  const int chosen = volume.value_or(1);
  if (chosen < 1 || static_cast<std::size_t>(chosen) > found.size()) {
    std::fprintf(stderr, "pelmo-cli: there is no volume %d; the scan found %s\n", chosen,
                 Counted(found.size(), "volume", "volumes").c_str());
    return 2;
  }
  ReadFoundVolume(ctx, chosen);
  SayFoldersJoinedBySeam(ctx);
  return Deliver(session, output, [&](const ResultCounts&) {
    return ChosenVolumeEmpty(image, ctx, fileSystemCode, range, chosen, output);
  });
}

int RunPartitionSearch(const ImageChoice& image) {
  const DiskVolumes disk = FindPartitions(image);
  if (disk.Volumes.empty()) {
    std::fprintf(stderr, "no partitions found\n");
    return 1;
  }
  bool allHeld = true;
  for (size_t i = 0; i < disk.Volumes.size(); ++i) {
    const engine::PartitionEntry& entry = disk.Volumes[i];
    // Every count as the volume's boot sector or the table gives it, never cut to 32 bits.
    std::printf("%s\t%u\t%llu\n", FileSystemName(entry.FileSystemCode), entry.StartSector,
                static_cast<unsigned long long>(entry.SectorCount));
    // The table stays as scripts read it; a volume the image lacks the end of is told apart.
    if (const std::optional<uint64_t> held = SectorsHeldOf(entry, disk.ImageSectors)) {
      std::fprintf(stderr, "volume %zu ends after the image does: the image holds %llu of its %s (%s of %s)\n", i + 1,
                   static_cast<unsigned long long>(*held), Counted(entry.SectorCount, "sector", "sectors").c_str(),
                   SizeText(*held * engine::kSectorSize).c_str(),
                   SizeText(entry.SectorCount * engine::kSectorSize).c_str());
      allHeld = false;
    }
    if (!FitsSectorFields(entry)) std::fprintf(stderr, "%s\n", BeyondSectorFieldsLine(i + 1, entry).c_str());
  }
  return allHeld ? 0 : 1;
}

}  // namespace cli
