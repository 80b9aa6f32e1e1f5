/*
 * Answers the engine's drive queries from two maps that the test fills first: a disk number with
 * no entry counts as absent, and the letters present make up the drive mask.
 */
#pragma once
// A drive catalogue fed from tables, standing in for what Windows would report.

#include <map>

#include "drives/DriveCatalogue.h"

namespace testsupport {

class TableDriveCatalogue final : public engine::DriveCatalogue {
 public:
  struct Letter {
    engine::DriveKind Kind = engine::DriveKind::Fixed;
    std::optional<uint64_t> TotalBytes;
    std::u16string Label;
    std::optional<engine::VolumeSpace> Space;
  };
  std::map<uint16_t, engine::PhysicalDiskReport> Disks;  // by device number
  std::map<char16_t, Letter> Letters;

  std::optional<engine::PhysicalDiskReport> QueryPhysicalDisk(uint16_t deviceNumber) override {
    auto found = Disks.find(deviceNumber);
    if (found == Disks.end()) return std::nullopt;
    return found->second;
  }
  uint32_t LogicalDriveMask() override {
    uint32_t mask = 0;
    // Bit 0 stands for A:, so C: alone gives 4. Letters must be capitals from A to Z to stay
    // inside the 32 bits.
    for (const auto& [letter, drive] : Letters) mask |= uint32_t{1} << (letter - u'A');
    return mask;
  }
  // at() throws for a letter that is not in the map, so these four queries are for letters in the
  // mask.
  engine::DriveKind KindOf(char16_t letter) override { return Letters.at(letter).Kind; }
  std::optional<uint64_t> TotalBytes(char16_t letter) override { return Letters.at(letter).TotalBytes; }
  std::u16string VolumeLabel(char16_t letter) override { return Letters.at(letter).Label; }
  std::optional<engine::VolumeSpace> Space(char16_t letter) override { return Letters.at(letter).Space; }
};

}  // namespace testsupport
