#include "drives/DriveEnumeration.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "LeBytes.h"
#include "SectorReader.h"
#include "drives/BootSectorLength.h"
#include "drives/SectorRange.h"
#include "fat/FatBootSector.h"
#include "ntfs/NtfsBootSector.h"

namespace engine {
namespace {

// Drive A: is the floppy drive; network drives are listed.
bool IsListedKind(char16_t letter, DriveKind kind) {
  switch (kind) {
    case DriveKind::Fixed:
    case DriveKind::Remote:
      return true;
    case DriveKind::Removable:
      return letter != u'A';
    case DriveKind::Other:
      return false;
  }
  return false;
}

PhysicalDriveEntry EntryFromReport(const PhysicalDiskReport& report, uint16_t deviceNumber) {
  PhysicalDriveEntry entry;
  entry.DeviceNumber = deviceNumber;
  if (report.SectorsPerTrack == 0) {
    entry.Model = kMediaMissingModel;
    return entry;
  }
  entry.Cylinders = static_cast<uint32_t>(report.Cylinders);
  entry.Heads = report.TracksPerCylinder;
  entry.SectorsPerTrack = report.SectorsPerTrack;
  // The table keeps 32 bits: a disk beyond them is marked, and its ranges that
  // reach that far are refused (SectorRange.h), never wrapped.
  const uint64_t perCylinder = uint64_t{report.TracksPerCylinder} * report.SectorsPerTrack;
  const uint64_t totalSectors =
      report.Cylinders <= UINT64_MAX / perCylinder ? report.Cylinders * perCylinder : UINT64_MAX;
  entry.TotalSectors = SaturatedSectorCount(totalSectors);
  entry.BeyondSectorFields = totalSectors > UINT32_MAX;
  entry.Model = report.BusType == kBusTypeUsb ? std::string(kUsbDeviceModel) : report.ProductId;
  return entry;
}

}  // namespace

void InitDiskAccess(EngineContext& ctx, DriveCatalogue& catalogue) {
  ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  ProbePhysicalDisks(ctx, catalogue);
  ctx.Host->DriveTreeExpandRoot();
}

void ProbePhysicalDisks(EngineContext& ctx, DriveCatalogue& catalogue) {
  ctx.PhysicalDriveCount = 0;
  ctx.PhysicalDriveTable = {};
  // Only "\\.\PhysicalDrive0" to "\\.\PhysicalDrive9" can be read later, so only
  // those are listed.
  for (uint16_t n = 0; n < kMaxPhysicalDrives && ctx.PhysicalDriveCount < kMaxPhysicalDrives; ++n) {
    const std::optional<PhysicalDiskReport> report = catalogue.QueryPhysicalDisk(n);
    if (!report) continue;
    ctx.PhysicalDriveTable[static_cast<std::size_t>(ctx.PhysicalDriveCount)] = EntryFromReport(*report, n);
    ++ctx.PhysicalDriveCount;
  }
}

const PhysicalDriveEntry* FindPhysicalDrive(const EngineContext& ctx, uint16_t deviceNumber) {
  const int count = std::clamp(ctx.PhysicalDriveCount, 0, kMaxPhysicalDrives);
  for (int i = 0; i < count; ++i) {
    if (ctx.PhysicalDriveTable[static_cast<std::size_t>(i)].DeviceNumber == deviceNumber)
      return &ctx.PhysicalDriveTable[static_cast<std::size_t>(i)];
  }
  return nullptr;
}

namespace {

constexpr uint64_t kFat32BackupBootSector = 6;

// The sector read as a boot sector of the file system `code`, when it is one.
bool IsBootSectorOf(std::span<const uint8_t> sector, uint16_t code) {
  return HasBootMark(sector) && ClassifyBootSector(sector) == code;
}

// Where a FAT volume's folders and files begin, as its boot sector lays it out.
uint64_t FilesStartOf(std::span<const uint8_t> bootSector, uint16_t code) {
  if (code != kFileSystemFat16 && code != kFileSystemFat32) return 0;
  const std::optional<FatBootFields> fields = ParseFatBootSector(bootSector, code == kFileSystemFat32);
  return fields ? fields->RootOffset() : 0;
}

// The cluster size as the scan counts it, in 512-byte sectors, as its boot
// sector is read (0 when it cannot be).
uint16_t SectorsPerClusterOf(std::span<const uint8_t> bootSector, uint16_t code) {
  if (code == kFileSystemNtfs) {
    const std::optional<NtfsBootFields> fields = ParseNtfsBootSector(bootSector);
    return fields ? static_cast<uint16_t>(fields->SectorsPerCluster) : 0;
  }
  const std::optional<FatBootFields> fields = ParseFatBootSector(bootSector, code == kFileSystemFat32);
  return fields ? static_cast<uint16_t>(fields->SectorsPerCluster) : 0;
}

}  // namespace

VolumeIdentity IdentifyVolume(EngineContext& ctx, const std::u16string& devicePath, uint64_t sectorCount) {
  VolumeIdentity identity;
  ctx.SourceDevice.VolumeHandle.reset();
  ctx.SourceDevice.VolumeHandle = ctx.Devices->OpenForReading(devicePath, DeviceShare::ReadWrite);
  if (!ctx.SourceDevice.VolumeHandle) return identity;

  std::array<uint8_t, kSectorSize> sector{};
  const auto take = [&](uint16_t code, std::optional<uint64_t> backup) {
    identity.FileSystemCode = code;
    identity.SectorsPerCluster = SectorsPerClusterOf(sector, code);
    identity.BackupBootSector = backup;
    identity.VolumeSectors = VolumeBytesFromBootSector(sector).value_or(0) / kSectorSize;
    identity.FilesStart = FilesStartOf(sector, code);
  };
  if (ReadVolumeSectors(ctx, 0, 1, sector)) {
    const uint16_t code = ClassifyBootSector(sector);
    if (code != kFileSystemUnknown) take(code, std::nullopt);
    identity.UnsupportedFileSystem = UnsupportedFileSystemName(sector);
  }
  // A damaged boot sector leaves its backup, which Quick Scan reads as well.
  if (identity.FileSystemCode == kFileSystemUnknown && identity.UnsupportedFileSystem.empty()) {
    if (ReadVolumeSectors(ctx, kFat32BackupBootSector, 1, sector) && IsBootSectorOf(sector, kFileSystemFat32)) {
      take(kFileSystemFat32, kFat32BackupBootSector);
    } else if (sectorCount > 1) {
      const auto read = [&](uint64_t at, std::span<uint8_t> bytes) { return ReadVolumeSectors(ctx, at, 1, bytes); };
      if (const std::optional<FoundNtfsBoot> backup = FindNtfsBackupBoot(sectorCount - 1, read)) {
        ReadVolumeSectors(ctx, backup->Sector, 1, sector);
        take(kFileSystemNtfs, backup->Sector);
      }
    }
  }
  // NTFS counts its backup boot sector outside the volume, and a volume device
  // need not reach it: the sectors the file system itself lays out must be there.
  uint64_t laidOut = identity.VolumeSectors;
  if (identity.FileSystemCode == kFileSystemNtfs && laidOut != 0) {
    const std::optional<NtfsBootFields> fields = ParseNtfsBootSector(sector);
    laidOut = fields ? fields->TotalSectors : laidOut - 1;
  }
  if (identity.VolumeSectors != 0) {
    identity.SectorsOnDevice = SectorsBeforeSourceEnd(*ctx.SourceDevice.VolumeHandle, laidOut);
  }
  ctx.SourceDevice.VolumeHandle.reset();
  return identity;
}

uint16_t ClassifyBootSector(std::span<const uint8_t> bootSector) {
  if (NamesNtfs(bootSector)) return kFileSystemNtfs;
  const uint16_t fat = FatTypeOfBootSector(bootSector);
  return fat != 0 ? fat : kFileSystemUnknown;
}

namespace {

struct NamedFileSystem {
  uint64_t Offset;
  std::string_view Text;
  const char16_t* Name;
};

// exFAT and ReFS name themselves where NTFS does (the OEM name at 3); FAT12 where
// FAT16 does (the type text at 54).
constexpr std::array<NamedFileSystem, 3> kUnsupportedFileSystems{{
    {3, "EXFAT   ", u"exFAT"},
    {3, "ReFS", u"ReFS"},
    {54, "FAT12   ", u"FAT12"},
}};

}  // namespace

std::u16string UnsupportedFileSystemName(std::span<const uint8_t> bootSector) {
  if (ClassifyBootSector(bootSector) != kFileSystemUnknown) return {};
  for (const NamedFileSystem& named : kUnsupportedFileSystems) {
    if (BytesAre(bootSector, named.Offset, named.Text)) return named.Name;
  }
  return {};
}

std::u16string UnsupportedFileSystemAt(EngineContext& ctx, uint64_t sector) {
  std::array<uint8_t, kSectorSize> bootSector{};
  if (!TryReadSectors(ctx, sector, 1, bootSector)) return {};
  return UnsupportedFileSystemName(bootSector);
}

std::u16string UnsupportedFileSystemText(std::u16string_view name) {
  return u"The file system of this drive (" + std::u16string(name) +
         u") is not supported.\r\n"
         u"Pelmo Windows Data Recovery reads FAT16, FAT32 and NTFS drives.\r\n"
         u"To search this drive for files by their contents, return to the first step and choose File Trace.";
}

std::string LogicalDriveTreePath(const std::u16string& rootPath) {
  const char letter = rootPath.empty() ? '?' : static_cast<char>(rootPath[0]);
  return std::string("My Computer\\Logical Devices\\Logical Drives ") + letter + ": \\";
}

void EnumerateLogicalDrives(EngineContext& ctx, DriveCatalogue& catalogue) {
  ctx.LogicalDriveCount = 0;
  const uint32_t mask = catalogue.LogicalDriveMask();
  for (int n = 0; n < kMaxLogicalDrives; ++n) {
    if ((mask & (uint32_t{1} << n)) == 0) continue;
    const char16_t letter = static_cast<char16_t>(u'A' + n);
    if (!IsListedKind(letter, catalogue.KindOf(letter))) continue;

    LogicalDriveEntry entry;
    entry.RootPath = std::u16string{letter, u':', u'\\'};
    entry.FileSystemCode = kFileSystemUnknown;
    const std::optional<uint64_t> totalBytes = catalogue.TotalBytes(letter);
    if (totalBytes && *totalBytes != 0) {
      entry.SectorCount = *totalBytes / kSectorSize;
      entry.Label = catalogue.VolumeLabel(letter);
      // No boot sector that can be read and shows a known text leaves the drive
      // unknown (400), so that no scan runs on bytes that were never read.
      VolumeIdentity identity = IdentifyVolume(ctx, VolumeDevicePath(letter), entry.SectorCount);
      entry.FileSystemCode = identity.FileSystemCode;
      entry.SectorsPerCluster = identity.SectorsPerCluster;
      entry.UnsupportedFileSystem = std::move(identity.UnsupportedFileSystem);
      entry.SectorsOnDevice = identity.SectorsOnDevice.value_or(0);
    }

    const uint16_t index = ctx.LogicalDriveCount;
    // The partition table has room for fewer entries than there are drive letters.
    if (index < kPartitionTableSize) {
      ctx.PartitionTable[index].SectorCount = SaturatedSectorCount(entry.SectorCount);
      ctx.PartitionTable[index].FileSystemCode = entry.FileSystemCode;
    }
    ctx.LogicalDriveTable[index] = std::move(entry);
    ++ctx.LogicalDriveCount;
  }
  for (uint16_t i = 0; i < ctx.LogicalDriveCount; ++i)
    ctx.Host->DriveTreeAddPath(LogicalDriveTreePath(ctx.LogicalDriveTable[i].RootPath));
  ctx.Host->DriveTreeExpandRoot();
}

}  // namespace engine
