/*
 * Counts a volume's total and free bytes from its own allocation records, read through a source
 * that the caller has already opened. The boot sector at offset 0 picks the path: a FAT volume is
 * read through a temporary EngineContext so that the engine's layout code and sector reader can
 * serve it, while NTFS is read directly with ReadAt. Both paths work through the records in chunks
 * and give up at the first failed read or implausible value, so a partial count is never returned.
 */
#include "drives/VolumeSpace.h"

#include <algorithm>
#include <bit>
#include <span>
#include <vector>

#include "EngineContext.h"
#include "LeBytes.h"
#include "SectorReader.h"
#include "SilentHost.h"
#include "drives/DriveEnumeration.h"
#include "fat/FatGeometry.h"
#include "fat/FatTable.h"
#include "ntfs/DataRuns.h"
#include "ntfs/MftRecord.h"
#include "ntfs/NtfsBootSector.h"
#include "ntfs/NtfsVolume.h"
#include "ntfs/RecordFields.h"
#include "scans/FileSystemDetection.h"

namespace engine {
namespace {

// The allocation records are read in pieces of this size, never whole.
constexpr uint32_t kReadChunkBytes = 1u << 20;

bool ReadAt(SectorSource& source, uint64_t offset, std::span<uint8_t> buffer) {
  uint64_t position = 0;
  // Seek takes a signed distance, so an offset above INT64_MAX would turn negative in the cast.
  // Comparing the position afterwards catches a seek that reports success but lands elsewhere.
  if (offset > static_cast<uint64_t>(INT64_MAX) ||
      !source.Seek(static_cast<int64_t>(offset), SeekMethod::Begin, position) || position != offset) {
    return false;
  }
  size_t done = 0;
  while (done < buffer.size()) {
    uint32_t got = 0;
    const auto want = static_cast<uint32_t>(std::min<size_t>(buffer.size() - done, kReadChunkBytes));
    // A short read is accepted and the rest asked for in the next round. Zero bytes counts as
    // failure, so the end of the volume cannot keep the loop going forever.
    if (!source.Read(buffer.data() + done, want, got) || got == 0) return false;
    done += got;
  }
  return true;
}

// Opens nothing: the volume is handed over already open.
class NoDevices final : public DeviceOpener {
 public:
  std::unique_ptr<SectorSource> OpenForReading(const std::u16string&, DeviceShare) override { return nullptr; }
};

// The caller's volume, read through the engine's context for the count.
class BorrowedSource final : public SectorSource {
 public:
  // The context owns its VolumeHandle through a unique_ptr, so it gets this wrapper instead of the
  // caller's source: destroying the context leaves that source alive. The source must outlive the
  // wrapper.
  explicit BorrowedSource(SectorSource& source) : source_(source) {}
  bool Seek(int64_t distance, SeekMethod method, uint64_t& newPosition) override {
    return source_.Seek(distance, method, newPosition);
  }
  bool Read(void* buffer, uint32_t byteCount, uint32_t& bytesRead) override {
    return source_.Read(buffer, byteCount, bytesRead);
  }
  bool ChangedSinceOpened() override { return source_.ChangedSinceOpened(); }

 private:
  SectorSource& source_;
};

// The FAT volume is read as Quick Scan reads it (ReadFatVolume: the boot sector or
// FAT32's backup, the FAT16 root size the root's folders prove), and its first
// FAT's free entries are counted up to the highest cluster that layout gives.
std::optional<VolumeSpace> CountFatSpace(SectorSource& volume, bool fat32) {
  SilentHost host;
  NoDevices devices;
  EngineContext ctx(host, devices);
  ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  ctx.SourceDevice.SourceKind = kSourceLogicalDrive;
  ctx.SourceDevice.VolumeHandle = std::make_unique<BorrowedSource>(volume);
  ctx.ActiveVolume.FileSystemCode = fat32 ? kFileSystemFat32 : kFileSystemFat16;
  const std::optional<VolumeParameters> read = ReadFatVolume(ctx, 0, fat32);
  if (!read) return std::nullopt;
  // CurrentFatLayout is handed nothing but the context, so the parameters just read have to be
  // stored there first.
  ctx.ActiveVolume = *read;
  const std::optional<FatLayout> layout = CurrentFatLayout(ctx);
  if (!layout || layout->MaxCluster < 2) return std::nullopt;
  // The type is the boot sector's (FatTypeOfBootSector), whatever the cluster
  // count: Quick Scan reads the volume as that type, so its space is counted so.
  const uint64_t clusters = layout->MaxCluster - 1;  // numbered from 2

  const uint32_t entriesPerSector = kSectorSize / (layout->Is32 ? 4 : 2);
  // Entries 0 to MaxCluster make MaxCluster + 1 entries, rounded up to whole sectors. With 256
  // entries a sector, MaxCluster 255 gives 511 / 256 = 1 sector and MaxCluster 256 gives 512 / 256
  // = 2.
  const uint64_t fatSectors = (uint64_t{layout->MaxCluster} + entriesPerSector) / entriesPerSector;
  constexpr uint32_t kSectorsPerChunk = kReadChunkBytes / kSectorSize;
  std::vector<uint8_t> chunk(kReadChunkBytes);
  uint64_t freeClusters = 0;
  for (uint64_t first = 0; first < fatSectors; first += kSectorsPerChunk) {
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(kSectorsPerChunk, fatSectors - first));
    if (!TryReadSectors(ctx, layout->Fat1Start + first, count, std::span(chunk).first(size_t{count} * kSectorSize))) {
      return std::nullopt;
    }
    LeBytes entries(chunk);
    for (uint32_t i = 0; i < count * entriesPerSector; ++i) {
      const uint64_t cluster = first * entriesPerSector + i;
      // Entries 0 and 1 stand for no cluster, and the last sector may hold entries past
      // MaxCluster. Zeros there would otherwise be counted as free space the volume does not have.
      if (cluster < 2 || cluster > layout->MaxCluster) continue;
      const uint32_t raw = layout->Is32 ? entries.U32(i * 4) : entries.U16(i * 2);
      if (ClassifyFatEntry(layout->Is32, raw, layout->MaxCluster).Kind == FatLinkKind::Free) ++freeClusters;
    }
  }
  const uint64_t clusterBytes = uint64_t{layout->SectorsPerCluster} * kSectorSize;
  return VolumeSpace{clusters * clusterBytes, freeClusters * clusterBytes};
}

// Finds the $Bitmap record at its fixed place after the start of the MFT, decodes the runs of its
// data and counts the set bits, one for each cluster in use. Free space is what remains of the
// total.
std::optional<VolumeSpace> CountNtfsSpace(SectorSource& volume, std::span<const uint8_t> bootSector) {
  const std::optional<NtfsBootFields> boot = ParseNtfsBootSector(bootSector);
  if (!boot || boot->SectorsPerMftRecord == 0) return std::nullopt;
  const uint64_t clusterBytes = uint64_t{boot->SectorsPerCluster} * kSectorSize;
  const uint64_t totalClusters = boot->TotalSectors / boot->SectorsPerCluster;
  const uint64_t mftCluster = boot->MftCluster;
  if (totalClusters == 0 || mftCluster >= totalClusters) return std::nullopt;

  // The first records of the MFT lie in its first extent, one after another.
  ntfs::RecordBuffer record{};
  record.Resize(boot->SectorsPerMftRecord);
  if (!ReadAt(volume, mftCluster * clusterBytes + ntfs::kBitmapRecord * record.size(), record) ||
      !ntfs::Usable(ntfs::CheckMftRecord(record))) {
    return std::nullopt;
  }
  const std::optional<ntfs::Attribute> data = ntfs::FindDataAttribute(record);
  if (!data || !data->NonResident) return std::nullopt;
  const std::optional<ntfs::NonResidentInfo> info = ntfs::ReadNonResident(*data);
  if (!info) return std::nullopt;
  const ntfs::DecodedRunlist runlist = ntfs::DecodeRunlist(info->Runlist);
  // A runlist that decodes only in part would leave some of the bitmap unread, so any decoding
  // error ends the count.
  if (runlist.Error != ntfs::RunlistError::None) return std::nullopt;

  // One bit a cluster; bits past the last cluster are not counted.
  const uint64_t bitmapBytes = (totalClusters + 7) / 8;
  uint64_t done = 0, usedClusters = 0;
  std::vector<uint8_t> chunk;
  for (const ntfs::DataRun& run : runlist.Runs) {
    if (done == bitmapBytes) break;
    // A sparse run has no bits on the disk to read. The length is compared with the clusters left
    // after FirstCluster because adding the two could overflow.
    if (run.Sparse || run.FirstCluster >= totalClusters || run.Length > totalClusters - run.FirstCluster) {
      return std::nullopt;
    }
    // Runs cover whole clusters and may go on past the bitmap's last byte, so the final one is cut
    // to the bytes still needed.
    const uint64_t runBytes = std::min(run.Length * clusterBytes, bitmapBytes - done);
    for (uint64_t offset = 0; offset < runBytes; offset += kReadChunkBytes) {
      chunk.resize(static_cast<size_t>(std::min<uint64_t>(kReadChunkBytes, runBytes - offset)));
      if (!ReadAt(volume, run.FirstCluster * clusterBytes + offset, chunk)) return std::nullopt;
      for (size_t i = 0; i < chunk.size(); ++i) {
        uint8_t bits = chunk[i];
        const uint64_t firstCluster = (done + offset + i) * 8;
        // Clears the bits past the last cluster. With 20 clusters the third byte starts at cluster
        // 16, 4 remain, and the mask is (1 << 4) - 1 = 0x0F. The subtraction cannot wrap, since
        // each byte read starts below totalClusters.
        if (totalClusters - firstCluster < 8) bits &= static_cast<uint8_t>((1u << (totalClusters - firstCluster)) - 1);
        usedClusters += static_cast<uint64_t>(std::popcount(bits));
      }
    }
    done += runBytes;
  }
  // Runs that end before the whole bitmap is read would make the unread clusters look free.
  if (done != bitmapBytes) return std::nullopt;
  return VolumeSpace{totalClusters * clusterBytes, (totalClusters - usedClusters) * clusterBytes};
}

}  // namespace

std::optional<VolumeSpace> CountVolumeSpace(SectorSource& volume) {
  std::vector<uint8_t> bootSector(512);
  if (!ReadAt(volume, 0, bootSector)) return std::nullopt;
  switch (ClassifyBootSector(bootSector)) {
    case kFileSystemNtfs:
      if (!HasBootMark(bootSector)) return std::nullopt;
      return CountNtfsSpace(volume, bootSector);
    case kFileSystemFat16:
      return CountFatSpace(volume, false);
    case kFileSystemFat32:
      return CountFatSpace(volume, true);
    default:
      return std::nullopt;
  }
}

// Both limits are inclusive: for a volume of 1000 bytes, totals from 500 to 1000 fit, while 499
// and 1001 do not.
bool SpaceQueryFitsVolume(uint64_t reportedTotalBytes, uint64_t volumeBytes) {
  return reportedTotalBytes <= volumeBytes && reportedTotalBytes >= volumeBytes / 2;
}

}  // namespace engine
