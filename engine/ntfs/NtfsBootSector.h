#pragma once
// The fields of an NTFS boot sector: 3 "NTFS    ", 11 bytes per sector, 13
// sectors per cluster, 40 total sectors (64-bit, the backup boot sector not
// counted), 48 the MFT's first cluster, 56 $MFTMirr's, 64 the size of an MFT
// record and 68 that of an index block (a signed byte: below 0 it is 2^-n bytes,
// else that many clusters), 510-511 the signature 0x55 0xAA. The Quick Scan, the
// Extensive Scan's volumes, the partition search and the drive page's space all
// read a boot sector through here, so that they agree on where the volume's
// structures lie whatever the size of its sectors.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace engine {

// Counts in the engine's 512-byte sectors: a volume formatted with larger
// sectors (mkntfs -s 4096, a drive with 4 KiB logical sectors) has each of its
// counts multiplied to match.
struct NtfsBootFields {
  uint32_t BytesPerSector = 0;         // the volume's own sector: 512, 1,024, 2,048 or 4,096
  uint32_t SectorsPerCluster = 0;      // 1, 2, 4 ... 1,024
  uint64_t TotalSectors = 0;           // the volume's sectors, the backup boot sector not counted; 0: not told
  uint64_t MftCluster = 0;
  uint64_t MirrorCluster = 0;
  // 2, 4 or 8: records of 1,024 to 4,096 bytes; 0 where the field gives none of
  // them (each record's header gives its own size too).
  uint32_t SectorsPerMftRecord = 0;
  uint32_t SectorsPerIndexRecord = 0;  // 8 (4,096 bytes) where the field gives no usable size

  // 512-byte sectors in one sector of the volume.
  uint32_t VolumeSectorScale() const { return BytesPerSector / 512; }
  // Where the volume's backup boot sector lies, from its boot sector: its last
  // sector of the volume's own size.
  uint64_t BackupBootOffset() const { return TotalSectors; }
};

// Whether the boot sector names NTFS ("NTFS" at 3): the one reading of the
// name, for the drive page, the partition list and search, and the raw scan.
bool NamesNtfs(std::span<const uint8_t> sector);

// The volume's sector size and its sectors as its boot sector counts them:
// nothing without the NTFS name or with a count past 2^64 bytes. Read without
// the other fields, so that a boot sector whose cluster size is damaged still
// tells the drive page and the partition search how long its volume is (and so
// where the backup boot sector lies).
struct NtfsVolumeSize {
  // 512 to 4,096 (a power of two); 0 where the field holds no sector size, and
  // the count is then taken in sectors of 512 bytes, as the partition search
  // has always counted a boot sector that keeps none.
  uint32_t BytesPerSector = 0;
  uint64_t Sectors = 0;  // in 512-byte sectors, the backup boot sector not counted
};
std::optional<NtfsVolumeSize> NtfsVolumeSizeOf(std::span<const uint8_t> sector);

// The fields of the NTFS boot sector `sector` (its first 512 bytes are enough);
// nothing without the signature and the "NTFS" name, with a sector size other
// than 512 to 4,096 bytes (a power of two), with a sectors-per-cluster byte other
// than 1, 2, 4 ... 128. mkntfs makes MFT records of the
// sector's size, 1,024 bytes at least, and index blocks of 4,096 bytes.
std::optional<NtfsBootFields> ParseNtfsBootSector(std::span<const uint8_t> sector);

// The volume's backup boot sector fills its last sector of the volume's own
// size: of a volume whose last 512-byte sector is `lastSector`, it begins 0, 1,
// 3 or 7 sectors of 512 bytes before. `readSector` reads one 512-byte sector
// into its span (false when it cannot). Gives the first copy found where its
// own sector size puts it (the last sector `readSector` was asked for).
struct FoundNtfsBoot {
  NtfsBootFields Fields;
  uint64_t Sector = 0;
};
std::optional<FoundNtfsBoot> FindNtfsBackupBoot(uint64_t lastSector,
                                                const std::function<bool(uint64_t, std::span<uint8_t>)>& readSector);

}  // namespace engine
