#include "drives/VolumeSpace.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

#include "EngineRecords.h"
#include "LeBytes.h"
#include "fat/FatBootSector.h"
#include "ntfs/DataRuns.h"
#include "ntfs/MftRecord.h"
#include "ntfs/NtfsVolume.h"
#include "ntfs/RecordFields.h"

namespace engine {
namespace {

// The allocation records are read in pieces of this size, never whole.
constexpr uint32_t kReadChunkBytes = 1u << 20;
// FAT16 volumes have at least this many clusters; fewer make a FAT12 volume.
constexpr uint64_t kFirstFat16ClusterCount = 4085;

bool ReadAt(SectorSource& source, uint64_t offset, std::span<uint8_t> buffer) {
  uint64_t position = 0;
  if (offset > static_cast<uint64_t>(INT64_MAX) ||
      !source.Seek(static_cast<int64_t>(offset), SeekMethod::Begin, position) || position != offset) {
    return false;
  }
  size_t done = 0;
  while (done < buffer.size()) {
    uint32_t got = 0;
    const auto want = static_cast<uint32_t>(std::min<size_t>(buffer.size() - done, kReadChunkBytes));
    if (!source.Read(buffer.data() + done, want, got) || got == 0) return false;
    done += got;
  }
  return true;
}

bool IsPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool TextAt(std::span<const uint8_t> bytes, size_t offset, const char* text) {
  const size_t length = std::strlen(text);
  return offset + length <= bytes.size() && std::memcmp(bytes.data() + offset, text, length) == 0;
}

std::optional<VolumeSpace> CountFatSpace(SectorSource& volume, std::span<const uint8_t> bootSector) {
  const bool is32 = LeBytes(bootSector).U16(22) == 0;
  const std::optional<FatBootFields> boot = ParseFatBootSector(bootSector, is32);
  if (!boot || boot->ReservedSectors == 0) return std::nullopt;
  const uint64_t dataStart = boot->RootOffset() + boot->RootSectors;
  if (dataStart >= boot->TotalSectors) return std::nullopt;
  const uint64_t entryBytes = is32 ? 4 : 2;
  const uint64_t entriesInFat = boot->SectorsPerFat * kSectorSize / entryBytes;
  if (entriesInFat <= 2) return std::nullopt;
  const uint64_t clusters = std::min((boot->TotalSectors - dataStart) / boot->SectorsPerCluster, entriesInFat - 2);
  if (clusters < kFirstFat16ClusterCount) return std::nullopt;

  // Entries 0 and 1 hold the media byte and flags; clusters are numbered from 2.
  uint64_t freeClusters = 0;
  std::vector<uint8_t> chunk;
  const uint64_t fatBytes = (clusters + 2) * entryBytes;
  for (uint64_t offset = 0; offset < fatBytes; offset += kReadChunkBytes) {
    chunk.resize(static_cast<size_t>(std::min<uint64_t>(kReadChunkBytes, fatBytes - offset)));
    if (!ReadAt(volume, uint64_t{boot->ReservedSectors} * kSectorSize + offset, chunk)) return std::nullopt;
    LeBytes entries(chunk);
    for (uint64_t at = 0; at + entryBytes <= chunk.size(); at += entryBytes) {
      if ((offset + at) / entryBytes < 2) continue;
      const uint32_t value = is32 ? (entries.U32(at) & 0x0FFFFFFF) : entries.U16(at);
      if (value == 0) ++freeClusters;
    }
  }
  const uint64_t clusterBytes = uint64_t{boot->SectorsPerCluster} * kSectorSize;
  return VolumeSpace{clusters * clusterBytes, freeClusters * clusterBytes};
}

std::optional<VolumeSpace> CountNtfsSpace(SectorSource& volume, LeBytes boot) {
  const uint64_t bytesPerSector = boot.U16(11);
  const uint64_t sectorsPerCluster = boot.U8(13);
  const uint64_t totalSectors = boot.U64(0x28);
  const uint64_t mftCluster = boot.U64(0x30);
  const int64_t perRecord = boot.Signed(0x40, 1);
  // The engine reads 512-byte sectors and 1,024-byte records, as every NTFS it meets has.
  if (!boot.ok() || bytesPerSector != 512 || !IsPowerOfTwo(sectorsPerCluster) || sectorsPerCluster > 128) {
    return std::nullopt;
  }
  const uint64_t clusterBytes = sectorsPerCluster * bytesPerSector;
  const uint64_t recordBytes = perRecord < 0 ? (perRecord >= -31 ? uint64_t{1} << -perRecord : 0)
                                             : static_cast<uint64_t>(perRecord) * clusterBytes;
  const uint64_t totalClusters = totalSectors / sectorsPerCluster;
  if (recordBytes != ntfs::kMftRecordSize || totalClusters == 0 || mftCluster >= totalClusters) return std::nullopt;

  // The first records of the MFT lie in its first extent, one after another.
  ntfs::RecordBuffer record{};
  if (!ReadAt(volume, mftCluster * clusterBytes + ntfs::kBitmapRecord * ntfs::kMftRecordSize, record) ||
      !ntfs::Usable(ntfs::CheckMftRecord(record))) {
    return std::nullopt;
  }
  const std::optional<ntfs::Attribute> data = ntfs::FindDataAttribute(record);
  if (!data || !data->NonResident) return std::nullopt;
  const std::optional<ntfs::NonResidentInfo> info = ntfs::ReadNonResident(*data);
  if (!info) return std::nullopt;
  const ntfs::DecodedRunlist runlist = ntfs::DecodeRunlist(info->Runlist);
  if (runlist.Error != ntfs::RunlistError::None) return std::nullopt;

  // One bit a cluster; bits past the last cluster are not counted.
  const uint64_t bitmapBytes = (totalClusters + 7) / 8;
  uint64_t done = 0, usedClusters = 0;
  std::vector<uint8_t> chunk;
  for (const ntfs::DataRun& run : runlist.Runs) {
    if (done == bitmapBytes) break;
    if (run.Sparse || run.FirstCluster >= totalClusters || run.Length > totalClusters - run.FirstCluster) {
      return std::nullopt;
    }
    const uint64_t runBytes = std::min(run.Length * clusterBytes, bitmapBytes - done);
    for (uint64_t offset = 0; offset < runBytes; offset += kReadChunkBytes) {
      chunk.resize(static_cast<size_t>(std::min<uint64_t>(kReadChunkBytes, runBytes - offset)));
      if (!ReadAt(volume, run.FirstCluster * clusterBytes + offset, chunk)) return std::nullopt;
      for (size_t i = 0; i < chunk.size(); ++i) {
        uint8_t bits = chunk[i];
        const uint64_t firstCluster = (done + offset + i) * 8;
        if (totalClusters - firstCluster < 8) bits &= static_cast<uint8_t>((1u << (totalClusters - firstCluster)) - 1);
        usedClusters += static_cast<uint64_t>(std::popcount(bits));
      }
    }
    done += runBytes;
  }
  if (done != bitmapBytes) return std::nullopt;
  return VolumeSpace{totalClusters * clusterBytes, (totalClusters - usedClusters) * clusterBytes};
}

}  // namespace

std::optional<VolumeSpace> CountVolumeSpace(SectorSource& volume) {
  std::vector<uint8_t> bootSector(512);
  if (!ReadAt(volume, 0, bootSector)) return std::nullopt;
  LeBytes boot(bootSector);
  if (boot.U16(510) != 0xAA55) return std::nullopt;
  if (TextAt(bootSector, 3, "NTFS    ")) return CountNtfsSpace(volume, boot);
  if (TextAt(bootSector, 54, "FAT") || TextAt(bootSector, 82, "FAT")) return CountFatSpace(volume, bootSector);
  return std::nullopt;
}

bool SpaceQueryFitsVolume(uint64_t reportedTotalBytes, uint64_t volumeBytes) {
  return reportedTotalBytes <= volumeBytes && reportedTotalBytes >= volumeBytes / 2;
}

}  // namespace engine
