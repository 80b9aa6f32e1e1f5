#pragma once
// The fields of a FAT boot sector and the layout they give: 11 bytes per sector,
// 13 sectors per cluster, 14 reserved sectors, 16 number of FATs, 17 root entries,
// 19 total sectors (16-bit), 22 sectors per FAT (FAT16), 32 total sectors (32-bit),
// 36 sectors per FAT (FAT32), 44 root cluster (FAT32), 50 the backup boot
// sector (FAT32), 510-511 the signature
// 0x55 0xAA. Every place that needs where a FAT volume's regions lie takes them
// from here, so that the scan, the save, the snapshot check, the space count and
// the Extensive Scan's analysis agree on one layout.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace engine {

// The largest FAT cluster, in 512-byte sectors: 128 sectors of 4,096 bytes
// (512 KiB), the most a boot sector can give and mkfs.fat makes.
inline constexpr uint32_t kMostFatSectorsPerCluster = 1024;

// The cluster sizes of FAT volumes, in 512-byte sectors: 1, 2, 4 ... 1,024.
inline constexpr std::array<uint32_t, 11> kFatClusterSizes{1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};

inline constexpr bool IsFatClusterSize(uint64_t sectorsPerCluster) {
  return sectorsPerCluster >= 1 && sectorsPerCluster <= kMostFatSectorsPerCluster &&
         (sectorsPerCluster & (sectorsPerCluster - 1)) == 0;
}

// Counts in the engine's 512-byte sectors: a volume formatted with larger sectors
// has each of its counts multiplied to match.
struct FatBootFields {
  bool Fat32 = false;
  uint32_t BytesPerSector = 0;     // the volume's own sector: 512, 1,024, 2,048 or 4,096
  uint32_t SectorsPerCluster = 0;  // 1, 2, 4, ... 1,024
  uint32_t ReservedSectors = 0;    // where the first FAT begins, from the boot sector
  uint32_t FatCount = 0;           // 1 or 2
  uint64_t SectorsPerFat = 0;      // the FAT16 or FAT32 field, as asked
  uint32_t RootEntries = 0;        // FAT16: the count as stored
  uint32_t RootSectors = 0;        // FAT16: the region those entries fill, in whole volume sectors
  uint32_t RootCluster = 0;        // FAT32 only
  uint32_t BackupBootOffset = 0;   // FAT32: where its backup boot sector lies; 0: none
  uint64_t TotalSectors = 0;       // the 16-bit field, else the 32-bit one

  // Offsets from the boot sector.
  uint64_t SecondFatOffset() const { return FatCount == 2 ? ReservedSectors + SectorsPerFat : 0; }  // 0: none
  uint64_t RootOffset() const { return ReservedSectors + FatCount * SectorsPerFat; }  // FAT32: the data area
  // 512-byte sectors in one sector of the volume.
  uint32_t VolumeSectorScale() const { return BytesPerSector / 512; }
};

// The FAT type a boot sector names, kFileSystemFat32 or kFileSystemFat16; 0 when
// it names none. FAT32's type text "FAT32   " at 82 holds "32" at 85, FAT16's
// "FAT16   " at 54 "16" at 57; where both stand (one of them in boot code or
// damage), the 16-bit sectors-per-FAT field at 22 decides, which FAT32 keeps 0
// and FAT16 cannot: FAT16's 82 lies in its boot code, FAT32's 54 in a field it
// keeps zero, and of the two layouts only the one the field names can be read.
// The cluster count plays no part: mkfs.fat makes no FAT16 volume of fewer than
// 4,085 clusters but FAT32 ones of fewer (as Linux, which reads the type by the
// same field, mounts). The one reading of the type, for every scan, list, length
// and space count; the boot mark is the caller's to ask.
uint16_t FatTypeOfBootSector(std::span<const uint8_t> sector);

// The volume's sectors as its boot sector counts them (the 16-bit total, else
// the 32-bit one), in 512-byte sectors; sectors of 512 bytes where the
// sector-size field holds no size of 512 to 4,096 bytes (a power of two), as
// the partition search has always counted a boot sector that keeps none.
// Nothing for a count of 0. Read without the other fields, so that the
// partition search sizes a volume whose cluster size is damaged in the sectors
// a scan of it counts.
std::optional<uint64_t> FatVolumeSectors(std::span<const uint8_t> sector);

// The fields of a FAT16 (fat32 false) or FAT32 boot sector; nothing without the
// signature, with a sector size other than 512 to 4,096 bytes (a power of two),
// with a sectors-per-cluster byte other than 1, 2, 4 ... 128, with no reserved
// sector (the first FAT would lie over the boot sector), with a FAT of no sectors,
// or with a number of FATs other than 1 or 2 (small devices format with one; more
// or none is damage). The root-entry count is taken as it is: the FAT16 root
// region is the whole sectors it reaches into, and whether it is right is the
// scan's to check (CheckedFat16RootSectors).
std::optional<FatBootFields> ParseFatBootSector(std::span<const uint8_t> sector, bool fat32);

// Where the regions of a FAT volume whose boot sector lies at `volumeStart` are,
// in absolute 512-byte sectors: the one reading of a boot sector's layout, which
// the Quick Scan's volume, the Extensive Scan's found volumes and every check of
// them share, so that no two of them disagree on where a cluster or the volume
// ends.
struct FatVolumeRegions {
  uint64_t Fat1 = 0;
  uint64_t Fat2 = 0;          // 0: the volume has one FAT
  uint64_t RootStart = 0;     // FAT16: the root region; FAT32: the data area
  uint64_t ClusterBase = 0;   // where cluster 0 would lie (the data area holds clusters from 2)
  uint64_t LastSector = 0;    // the volume's last sector: start + total - 1
  uint64_t HighestCluster = 0;  // the last cluster the data area holds whole
};

// The regions for `fields`, with a FAT16 root region of `rootSectors` (the boot
// sector's own, or a size the scan proved; FAT32: 0). Nothing when the layout
// cannot be a volume: cluster 0 would lie before the volume, the FATs and the
// root leave no whole cluster of data area, or a FAT32 root cluster lies
// outside that area (a damaged boot sector: its backup may still be whole).
// Cluster 0 may lie before the boot sector (large clusters on a small volume),
// not before the disk.
std::optional<FatVolumeRegions> LayOutFatVolume(const FatBootFields& fields, uint64_t volumeStart,
                                                uint64_t rootSectors);

}  // namespace engine
