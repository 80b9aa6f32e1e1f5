// What other found FAT volumes wrote over a volume found after a format, on a
// small disk in memory: a later volume known by its boot sector (its structures
// and the clusters its FAT gives to files), and a volume found by its folders
// alone, whose order the disk does not tell.

#include "ownership/LaterVolumeWrites.h"

#include <gtest/gtest.h>

#include "MemoryDisk.h"
#include "extensive/FatVolumeAnalysis.h"
#include "results/ResultStore.h"

namespace {

using engine::kFileSystemFat16;
using testsupport::MemoryDisk;

constexpr uint32_t kLaterVolumeSectors = 3000;

// The later volume at sector 0: FAT16, 4 sectors per cluster, 4 reserved, two
// FATs of 4 sectors (8 and 12), 512 root entries (sectors 12-43): cluster 2 at 44.
// Its FAT gives cluster 10 (sectors 76-79) to a file; cluster 11 is free.
void WriteLaterVolume(MemoryDisk& disk) {
  disk.WriteU16(0, 11, 512);
  disk.Sector(0)[13] = 4;
  disk.WriteU16(0, 14, 4);
  disk.Sector(0)[16] = 2;
  disk.WriteU16(0, 17, 512);
  disk.WriteU16(0, 19, kLaterVolumeSectors);
  disk.WriteU16(0, 22, 4);
  disk.Write(0, 54, "FAT16   ");
  disk.MarkBoot(0);
  for (uint32_t fat : {4u, 8u}) {
    disk.WriteU32(fat, 0, 0xFFFFFFF8);
    disk.WriteU16(fat, 2 * 10, 0xFFFF);
  }
}

void AddVolume(MemoryDisk& disk, const engine::FoundVolume& volume) {
  engine::AddFoundVolume(disk.ctx, disk.ctx.Results.FoundVolumes, volume);
  disk.ctx.Results.FoundVolumeCount += 1;
}

void AddFolderStart(MemoryDisk& disk, uint32_t sector, uint32_t cluster, uint16_t volume) {
  engine::DirClusterCandidate candidate;
  candidate.Sector = sector;
  candidate.OwnCluster = cluster;
  engine::AddDirClusterCandidate(disk.ctx, candidate).VolumeNumber = volume;
}

engine::FoundVolume FoundByFolders(uint32_t clusterBase, uint32_t sectorsPerCluster) {
  engine::FoundVolume volume;
  volume.FileSystemCode = kFileSystemFat16;
  volume.ClusterBase = clusterBase;
  volume.SectorsPerCluster = sectorsPerCluster;
  return volume;
}

// The volume in work: found by its folders, 1 sector per cluster, cluster 0 at
// sector 20 (cluster c at 20 + c). Volume 3, found by folders too, has 8 sectors
// per cluster from 1000 (its cluster 2 at 1016): its boot sector and FATs may lie
// before that, as far as two FATs for the 248 clusters left on the disk reach
// with the reserved sectors (70 sectors: from 946 on).
TEST(LaterVolumeWrites, WhatALaterVolumeWroteAndWhereAnUnorderedOneMayHave) {
  MemoryDisk disk(kLaterVolumeSectors, kFileSystemFat16);
  WriteLaterVolume(disk);
  disk.Attach();
  const std::optional<engine::FoundVolume> later = engine::FatVolumeFromBootSector(disk.Sector(0), 0, 0);
  ASSERT_TRUE(later.has_value());
  ASSERT_EQ(later->ClusterBase, 36u);
  AddVolume(disk, *later);
  AddVolume(disk, FoundByFolders(20, 1));
  AddVolume(disk, FoundByFolders(1000, 8));
  AddFolderStart(disk, 200, 41, 1);   // a folder of the later volume, deleted since (free in its FAT)
  AddFolderStart(disk, 1600, 75, 3);  // a folder of volume 3
  disk.ctx.ActiveVolume = disk.ctx.Results.FoundVolumes[1];
  disk.ctx.ActiveVolumeNumber = 2;
  const std::optional<engine::FatLayout> layout = engine::CurrentFatLayout(disk.ctx);
  ASSERT_TRUE(layout.has_value());
  const engine::LaterVolumeWrites writes = engine::LaterVolumeWrites::Of(disk.ctx, *layout);

  struct Case {
    const char* Name;
    uint64_t Cluster;
    bool Written;
    bool MayHoldOther;
  };
  const Case cases[] = {
      {"the later volume's root region", 2, true, false},
      {"the cluster its FAT gives to a file", 57, true, false},
      {"a cluster free in its FAT", 61, false, false},
      {"its folder's first cluster, free in its FAT", 182, true, false},
      {"nothing of either", 500, false, false},
      {"where volume 3's FATs may lie", 930, false, true},
      {"volume 3's folder", 1583, false, true},
      {"volume 3's files' clusters", 1300, false, false},
  };
  for (const Case& c : cases) {
    bool written = false;
    EXPECT_EQ(writes.Stretch(disk.ctx, c.Cluster, 1, written), 1u) << c.Name;
    EXPECT_EQ(written, c.Written) << c.Name;
    EXPECT_EQ(writes.MayHoldOtherVolumeData(disk.ctx, c.Cluster, 1), c.MayHoldOther) << c.Name;
  }
  // The clusters 60-63 lie in the later volume's free cluster 11: one answer for them.
  bool written = true;
  EXPECT_EQ(writes.Stretch(disk.ctx, 60, 4, written), 4u);
  EXPECT_FALSE(written);

  // A volume in work with its own boot sector on the disk is the latest: nothing wrote over it.
  disk.ctx.ActiveVolume = disk.ctx.Results.FoundVolumes[0];
  disk.ctx.ActiveVolumeNumber = 1;
  EXPECT_TRUE(engine::LaterVolumeWrites::Of(disk.ctx, *engine::CurrentFatLayout(disk.ctx)).Empty());
}

}  // namespace
