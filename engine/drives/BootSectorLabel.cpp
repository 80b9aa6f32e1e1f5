#include "drives/BootSectorLabel.h"

#include "drives/DriveEnumeration.h"

namespace engine {
namespace {

// Where the extended parameters' signature and label sit.
constexpr size_t kFat16Signature = 38, kFat16Label = 43;
constexpr size_t kFat32Signature = 66, kFat32Label = 71;
constexpr size_t kLabelBytes = 11;
constexpr uint8_t kExtendedSignature = 0x29;

}  // namespace

std::u16string FileSystemNameOfBootSector(std::span<const uint8_t> bootSector) {
  switch (ClassifyBootSector(bootSector)) {
    case kFileSystemFat16: return u"FAT";
    case kFileSystemFat32: return u"FAT32";
    case kFileSystemNtfs: return u"NTFS";
    default: return {};
  }
}

std::u16string FatLabelOfBootSector(std::span<const uint8_t> bootSector) {
  const uint16_t code = ClassifyBootSector(bootSector);
  if (code != kFileSystemFat16 && code != kFileSystemFat32) return {};
  const size_t signature = code == kFileSystemFat16 ? kFat16Signature : kFat32Signature;
  const size_t offset = code == kFileSystemFat16 ? kFat16Label : kFat32Label;
  if (offset + kLabelBytes > bootSector.size() || bootSector[signature] != kExtendedSignature) return {};
  std::u16string label;
  for (size_t i = 0; i < kLabelBytes; ++i) {
    const uint8_t byte = bootSector[offset + i];
    if (byte < 0x20 || byte == 0x7F) return {};
    // Bytes past ASCII are in the OEM code page the volume was made under, which
    // the sector does not name: they are shown as unknown.
    label.push_back(byte < 0x80 ? static_cast<char16_t>(byte) : u'?');
  }
  label.erase(label.find_last_not_of(u' ') + 1);
  return label == u"NO NAME" ? std::u16string() : label;
}

}  // namespace engine
