/*
 * Turns the raw bytes of an NTFS boot sector into sizes and positions, and looks near the end of a
 * volume for the backup copy. The full parse takes the sector size and total from the volume-size
 * reader, then refuses the unknown sector size (0) which that reader lets through. The backup
 * search runs each candidate through the full parse and accepts it only when the sector size it
 * states explains where it was found. No state is kept between calls.
 */
#include "ntfs/NtfsBootSector.h"

#include <array>

#include "EngineRecords.h"
#include "LeBytes.h"

namespace engine {
namespace {

constexpr uint32_t kBytesPerSectorOffset = 11;
constexpr uint32_t kSectorsPerClusterOffset = 13;
constexpr uint32_t kTotalSectorsOffset = 40;
constexpr uint32_t kMftClusterOffset = 48;
constexpr uint32_t kMirrorClusterOffset = 56;
constexpr uint32_t kRecordSizeOffset = 64;
constexpr uint32_t kIndexRecordSizeOffset = 68;

constexpr uint64_t kSmallestMftRecord = 1024;
constexpr uint64_t kLargestMftRecord = 4096;
// Index blocks are 4,096 bytes wherever NTFS has been formatted.
constexpr uint32_t kUsualSectorsPerIndexRecord = 8;
constexpr uint32_t kMostSectorScale = 8;  // 4,096-byte sectors

// The bytes a size field gives: 2^-n bytes for a negative byte n, else that many
// clusters; 0 when it gives no size that fits 32 bits.
uint64_t SizeFieldBytes(int8_t field, uint64_t clusterBytes) {
  // A field byte of 0xF6 is -10 as a signed value and gives 1 << 10 = 1,024 bytes; below -31 the
  // result would no longer fit 32 bits.
  if (field < 0) return field >= -31 ? uint64_t{1} << -field : 0;
  const uint64_t bytes = static_cast<uint64_t>(field) * clusterBytes;
  return bytes <= UINT32_MAX ? bytes : 0;
}

bool IsPowerOfTwo(uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

bool NamesNtfs(std::span<const uint8_t> sector) { return BytesAre(sector, 3, "NTFS"); }

std::optional<NtfsVolumeSize> NtfsVolumeSizeOf(std::span<const uint8_t> sector) {
  if (!NamesNtfs(sector)) return std::nullopt;
  LeBytes bytes(sector);
  const uint32_t bytesPerSector = bytes.U16(kBytesPerSectorOffset);
  const uint64_t total = bytes.U64(kTotalSectorsOffset);
  // The reads are checked together here: a span too short for either field ends in no result.
  if (!bytes.ok()) return std::nullopt;
  const uint32_t known = IsVolumeSectorSize(bytesPerSector) ? bytesPerSector : 0;
  // Past 2^64 bytes no count of 512-byte sectors holds the volume.
  if (total > UINT64_MAX / (known != 0 ? known : kSectorSize)) return std::nullopt;
  // The product cannot overflow, because the total was checked against the same sector size. With
  // 4,096-byte sectors a total of 1,000 becomes 8,000.
  return NtfsVolumeSize{known, known != 0 ? total * (known / kSectorSize) : total};
}

std::optional<NtfsBootFields> ParseNtfsBootSector(std::span<const uint8_t> sector) {
  if (!HasBootMark(sector)) return std::nullopt;
  const std::optional<NtfsVolumeSize> size = NtfsVolumeSizeOf(sector);
  if (!size || size->BytesPerSector == 0) return std::nullopt;
  const uint32_t bytesPerSector = size->BytesPerSector;
  LeBytes bytes(sector);
  const uint32_t perCluster = bytes.U8(kSectorsPerClusterOffset);
  const uint64_t mftCluster = bytes.U64(kMftClusterOffset);
  const uint64_t mirrorCluster = bytes.U64(kMirrorClusterOffset);
  const auto recordField = static_cast<int8_t>(bytes.U8(kRecordSizeOffset));
  const auto indexField = static_cast<int8_t>(bytes.U8(kIndexRecordSizeOffset));
  if (!bytes.ok() || !IsValidSectorsPerCluster(perCluster)) return std::nullopt;
  const uint32_t scale = bytesPerSector / kSectorSize;
  const uint64_t clusterBytes = uint64_t{perCluster} * bytesPerSector;
  const uint64_t recordBytes = SizeFieldBytes(recordField, clusterBytes);
  // A size of 0 from the field fails the first comparison. A record smaller than the volume's own
  // sector also counts as unknown, which does not reject the boot sector.
  const bool recordSizeKnown = recordBytes >= kSmallestMftRecord && recordBytes <= kLargestMftRecord &&
                               IsPowerOfTwo(recordBytes) && recordBytes >= bytesPerSector;
  const uint64_t indexBytes = SizeFieldBytes(indexField, clusterBytes);

  NtfsBootFields fields;
  fields.BytesPerSector = bytesPerSector;
  fields.SectorsPerCluster = perCluster * scale;
  fields.TotalSectors = size->Sectors;
  // Cluster numbers stay unscaled, since SectorsPerCluster already carries the factor.
  fields.MftCluster = mftCluster;
  fields.MirrorCluster = mirrorCluster;
  fields.SectorsPerMftRecord = recordSizeKnown ? static_cast<uint32_t>(recordBytes / kSectorSize) : 0;
  fields.SectorsPerIndexRecord = indexBytes >= kSectorSize && IsPowerOfTwo(indexBytes)
                                     ? static_cast<uint32_t>(indexBytes / kSectorSize)
                                     : kUsualSectorsPerIndexRecord;
  return fields;
}

std::optional<FoundNtfsBoot> FindNtfsBackupBoot(uint64_t lastSector,
                                                const std::function<bool(uint64_t, std::span<uint8_t>)>& readSector) {
  std::array<uint8_t, kSectorSize> bytes{};
  for (uint32_t scale = 1; scale <= kMostSectorScale; scale *= 2) {
    // Keeps the unsigned subtraction below from wrapping on a very small lastSector; larger scales
    // would only reach further back.
    if (lastSector < scale - 1) break;
    const uint64_t sector = lastSector - (scale - 1);
    // A failed read rules out only this position. For lastSector 999 the positions tried are 999,
    // 998, 996 and 992.
    if (!readSector(sector, bytes)) continue;
    const std::optional<NtfsBootFields> fields = ParseNtfsBootSector(bytes);
    // A boot sector stating 4,096-byte sectors has scale 8, so it is accepted at 992 but passed
    // over at 999.
    if (fields && fields->VolumeSectorScale() == scale) return FoundNtfsBoot{*fields, sector};
  }
  return std::nullopt;
}

}  // namespace engine
