// Where the Extensive Scan puts a directory cluster no chain leads to (a quick
// format zeroed the FATs), on volumes laid out entry by entry: only where the
// entries state whose it is. A long name running on from one folder's last
// cluster into it, the only folder and the only cluster of that set, where the
// set agrees throughout; a live subfolder entry whose ".." names one open folder.
// The records may rule a folder out, never in; where the files lie, an empty
// entry at the seam and deleted entries decide nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "DirectoryEntryBytes.h"
#include "MemoryDisk.h"
#include "extensive/FoundFatTree.h"
#include "extensive/RawFatScan.h"
#include "results/ResultStore.h"

namespace folder_seams_test {

using engine::kFileSystemFat32;
using engine::kLostDirKey;
using testsupport::EntryBytes;
using testsupport::LongNameSetOf;
using testsupport::MemoryDisk;
using testsupport::ShortEntryOf;
using testsupport::ToUtf8;

constexpr uint32_t kSectors = 64;  // one sector a cluster, cluster N at sector N
constexpr uint32_t kA = 10;
constexpr uint32_t kB = 12;
constexpr uint32_t kX = 20;  // the cluster weighed
constexpr uint32_t kY = 21;
constexpr uint8_t kFile = 0x20;
constexpr uint8_t kFolder = 0x10;
const std::u16string kPhoto = u"Photo taken on a long day.jpg";  // three long-name entries

EntryBytes Cat(std::initializer_list<EntryBytes> parts) {
  EntryBytes bytes;
  for (const EntryBytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Entries `from` to `from + count` of `entries`.
EntryBytes Part(const EntryBytes& entries, size_t from, size_t count) {
  return EntryBytes(entries.begin() + static_cast<std::ptrdiff_t>(from * 32),
                    entries.begin() + static_cast<std::ptrdiff_t>((from + count) * 32));
}

EntryBytes Dots(uint32_t own, uint32_t parent) {
  return Cat({ShortEntryOf(".          ", kFolder, own, 0), ShortEntryOf("..         ", kFolder, parent, 0)});
}

// Files named PREFIX + number, one cluster of data each from cluster 40 on.
EntryBytes Files(char prefix, int first, int last) {
  EntryBytes bytes;
  for (int n = first; n <= last; ++n) {
    std::string name = std::string(1, prefix) + (n < 10 ? "0" : "") + std::to_string(n);
    name.resize(8, ' ');
    name += "TXT";
    const EntryBytes entry = ShortEntryOf(name.c_str(), kFile, 40 + static_cast<uint32_t>(n % 20), 100);
    bytes.insert(bytes.end(), entry.begin(), entry.end());
  }
  return bytes;
}

EntryBytes Photo(const std::u16string& name = kPhoto, const char* alias = "PHOTOT~1JPG") {
  return LongNameSetOf(name, ShortEntryOf(alias, kFile, 60, 100));
}

// A volume of one-sector clusters and no FAT: the root at cluster 2 names /A
// at 10 and /B at 12; each case writes the clusters it needs.
class SeamVolume {
 public:
  SeamVolume() : disk_(kSectors, kFileSystemFat32) {
    engine::VolumeParameters& volume = disk_.ctx.ActiveVolume;
    volume.FileSystemCode = kFileSystemFat32;
    volume.SectorsPerCluster = 1;
    volume.ClusterBase = 0;
    volume.RootDirStart = 2;
    volume.EndSector = kSectors - 1;
    Write(2, Cat({ShortEntryOf("A          ", kFolder, kA, 0), ShortEntryOf("B          ", kFolder, kB, 0)}));
  }

  void Write(uint32_t cluster, const EntryBytes& entries) {
    ASSERT_LE(entries.size(), 512u);
    std::copy(entries.begin(), entries.end(), disk_.Sector(cluster).begin());
  }

  // A folder the raw scan found by its "." and ".." entries.
  void Found(uint32_t cluster, uint32_t parent) {
    engine::FatFolderEntry folder;
    folder.Name = u"Dir" + std::u16string(1, static_cast<char16_t>(u'0' + cluster % 10));
    folder.FirstCluster = cluster;
    folder.ParentCluster = parent;
    engine::AddFatFolder(disk_.ctx, folder);
  }

  // The raw scan's directory sectors, then the tree.
  const engine::ResultStore& Scan() {
    for (uint32_t sector = 3; sector < kSectors; ++sector) {
      if (engine::IsDirectoryEntrySector(disk_.Sector(sector))) disk_.ctx.Results.DirEntrySectors.push_back(sector);
    }
    disk_.Attach();  // the source reads the sectors as written now
    disk_.ctx.ScanControl.StopOrDone.store(0);  // a scan in progress
    engine::AddLostFatParents(disk_.ctx);
    engine::ParseFoundFatDirectories(disk_.ctx);
    return disk_.ctx.Results;
  }

 private:
  MemoryDisk disk_;
};

// The folder the file of `name` was listed in; "lost" for a piece of its own
// below "Lost Dir"; "missing" when none.
std::string PlaceOf(const engine::ResultStore& results, const std::string& name) {
  for (const engine::FatFileEntry& file : results.FatFiles) {
    if (ToUtf8(file.Name) != name) continue;
    if (file.ParentCluster == 0) return "root";
    const engine::FatFolderEntry* folder = nullptr;
    for (const engine::FatFolderEntry& candidate : results.FatFolders) {
      if (candidate.FirstCluster == file.ParentCluster) folder = &candidate;
    }
    if (folder == nullptr) return "missing";
    if (folder->ParentCluster == kLostDirKey) return "lost";
    return file.ParentCluster == kA ? "A" : file.ParentCluster == kB ? "B" : "folder " + std::to_string(file.ParentCluster);
  }
  return "missing";
}

struct Case {
  const char* Name;
  std::function<void(SeamVolume&)> Lay;  // the folders' clusters
  std::string Place;                       // where X01.TXT, a file of cluster X, is listed
  bool JoinedToA = false;                  // A is named as joined by a long name
  std::string LongName;                    // a file listed there too, by its long name
};

// /A's first cluster: its dots, 13 files and the first entry of the photo's name.
void AEndingInsideThePhoto(SeamVolume& v, const EntryBytes& photo = Photo()) {
  v.Found(kA, 0);
  v.Write(kA, Cat({Dots(kA, 0), Files('A', 1, 13), Part(photo, 0, 1)}));
}

void BEndingInsideThePhoto(SeamVolume& v) {
  v.Found(kB, 0);
  v.Write(kB, Cat({Dots(kB, 0), Files('B', 1, 13), Part(Photo(), 0, 1)}));
}

// A cluster that goes on the photo's name: its other entries, then files.
void GoingOnThePhoto(SeamVolume& v, uint32_t cluster, char prefix, const EntryBytes& more = {}) {
  v.Write(cluster, Cat({Part(Photo(), 1, 3), Files(prefix, 1, 4), more}));
}

// A whole folder cluster, its last entry a file's whole one.
void AFull(SeamVolume& v, const EntryBytes& last) {
  v.Found(kA, 0);
  v.Write(kA, Cat({Dots(kA, 0), Files('A', 1, 13), last}));
}

// /B read to its end mark: it took no later cluster.
void BClosed(SeamVolume& v) {
  v.Found(kB, 0);
  v.Write(kB, Cat({Dots(kB, 0), Files('B', 1, 3)}));
}

void BFull(SeamVolume& v) {
  v.Found(kB, 0);
  v.Write(kB, Cat({Dots(kB, 0), Files('B', 1, 14)}));
}

// A subfolder found at `cluster` whose ".." names `parent`.
void Subfolder(SeamVolume& v, uint32_t cluster, uint32_t parent) {
  v.Found(cluster, parent);
  v.Write(cluster, Cat({Dots(cluster, parent), Files('S', 1, 1)}));
}

// A folder made at `cluster` after the entries naming it were written: its "."
// and ".." of a later day.
void FolderMadeSince(SeamVolume& v, uint32_t cluster, uint32_t parent) {
  v.Found(cluster, parent);
  EntryBytes dots = Dots(cluster, parent);
  dots[24] = dots[32 + 24] = 0x22;  // 1980-01-02
  v.Write(cluster, dots);
}

TEST(FolderSeams, AClusterGoesOnlyWhereItsEntriesStateWhose) {
  const std::u16string longest = u"Document_0001_" + std::u16string(222, u'x') + u".txt";  // 19 entries
  const EntryBytes document = LongNameSetOf(longest, ShortEntryOf("DOCUME~1TXT", kFile, 61, 100));
  const Case cases[] = {
      {"a long name running on from A's last cluster joins it",
       [](SeamVolume& v) { AEndingInsideThePhoto(v); GoingOnThePhoto(v, kX, 'X'); }, "A", true},
      {"two folders end with the name's beginning: neither",
       [](SeamVolume& v) { AEndingInsideThePhoto(v); BEndingInsideThePhoto(v); GoingOnThePhoto(v, kX, 'X'); },
       "lost"},
      {"two clusters go on it: neither",
       [](SeamVolume& v) { AEndingInsideThePhoto(v); GoingOnThePhoto(v, kX, 'X'); GoingOnThePhoto(v, kY, 'Y'); },
       "lost"},
      {"the set's checksum and ordinals agree, its name does not (another extension)",
       [](SeamVolume& v) {
         AEndingInsideThePhoto(v, Photo(u"Photo taken on a long day.png", "PHOTOT~1JPG"));
         GoingOnThePhoto(v, kX, 'X');
       },
       "lost"},
      {"a live 8.3 name A holds rules A out, leaving B",
       [](SeamVolume& v) {
         AEndingInsideThePhoto(v);
         BEndingInsideThePhoto(v);
         GoingOnThePhoto(v, kX, 'X', Files('A', 5, 5));
       },
       "B"},
      {"A ends on a whole entry, the cluster's first file right after: the order tells nothing",
       [](SeamVolume& v) {
         AFull(v, ShortEntryOf("A14     TXT", kFile, 18, 512));
         BClosed(v);
         v.Write(19, Cat({ShortEntryOf("X01     TXT", kFile, 20, 512), Files('X', 2, 4)}));
       },
       "lost"},
      {"A ends on an empty file, the cluster right after it: taken together tells nothing",
       [](SeamVolume& v) {
         AFull(v, ShortEntryOf("EMPTY   TXT", kFile, 0, 0));
         BClosed(v);
         v.Write(kA + 1, Files('X', 1, 4));
       },
       "lost"},
      {"a live subfolder whose \"..\" names A",
       [](SeamVolume& v) {
         AFull(v, Files('A', 14, 14));
         Subfolder(v, 30, kA);
         v.Write(kX, Cat({Files('X', 1, 4), ShortEntryOf("SUB        ", kFolder, 30, 0)}));
       },
       "A"},
      {"a deleted subfolder entry, the folder moved to B since",
       [](SeamVolume& v) {
         AFull(v, Files('A', 14, 14));
         BFull(v);
         Subfolder(v, 30, kB);
         v.Write(kX, Cat({Files('X', 1, 4), ShortEntryOf("\xE5UB        ", kFolder, 30, 0)}));
       },
       "lost"},
      {"live subfolders naming A and B",
       [](SeamVolume& v) {
         AFull(v, Files('A', 14, 14));
         BFull(v);
         Subfolder(v, 30, kA);
         Subfolder(v, 31, kB);
         v.Write(kX, Cat({Files('X', 1, 4), ShortEntryOf("SUB1       ", kFolder, 30, 0),
                          ShortEntryOf("SUB2       ", kFolder, 31, 0)}));
       },
       "lost"},
      {"a live subfolder naming A, whose end mark was read",
       [](SeamVolume& v) {
         v.Found(kA, 0);
         v.Write(kA, Cat({Dots(kA, 0), Files('A', 1, 3)}));
         Subfolder(v, 30, kA);
         v.Write(kX, Cat({Files('X', 1, 4), ShortEntryOf("SUB        ", kFolder, 30, 0)}));
       },
       "lost"},
      {"a live subfolder whose \"..\" names the root, whose end mark a format wrote",
       [](SeamVolume& v) {
         AFull(v, Files('A', 14, 14));
         Subfolder(v, 30, 0);
         v.Write(kX, Cat({Files('X', 1, 4), ShortEntryOf("SUB        ", kFolder, 30, 0)}));
       },
       "root"},
      {"a live subfolder at whose cluster a folder was made since, its \"..\" the root",
       [](SeamVolume& v) {
         AFull(v, Files('A', 14, 14));
         FolderMadeSince(v, 30, 0);
         v.Write(kX, Cat({Files('X', 1, 4), ShortEntryOf("SUB        ", kFolder, 30, 0)}));
       },
       "lost"},
      {"a live subfolder whose cluster begins with the \".\" of another cluster",
       [](SeamVolume& v) {
         AFull(v, Files('A', 14, 14));
         Subfolder(v, 30, 0);
         v.Write(30, Cat({Dots(31, 0), Files('S', 1, 1)}));
         v.Write(kX, Cat({Files('X', 1, 4), ShortEntryOf("SUB        ", kFolder, 30, 0)}));
       },
       "lost"},
      {"a name longer than a cluster runs across two seams, the middle cluster all its entries",
       [&](SeamVolume& v) {
         v.Found(kA, 0);
         v.Write(kA, Cat({Dots(kA, 0), Files('A', 1, 11), Part(document, 0, 3)}));
         v.Write(kX - 1, Part(document, 3, 16));
         v.Write(kX, Cat({Part(document, 19, 1), Files('X', 1, 4)}));
       },
       "A", true, ToUtf8(longest)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SeamVolume volume;
    c.Lay(volume);
    const engine::ResultStore& results = volume.Scan();
    EXPECT_EQ(PlaceOf(results, "X01.TXT"), c.Place);
    if (!c.LongName.empty()) {
      EXPECT_EQ(PlaceOf(results, c.LongName), c.Place) << "the long name lent by two clusters";
    }
    const std::vector<uint32_t>& joined = results.FatFoldersJoinedBySeam;
    EXPECT_EQ(std::find(joined.begin(), joined.end(), kA) != joined.end(), c.JoinedToA);
  }
}

}  // namespace folder_seams_test
