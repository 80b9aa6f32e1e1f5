// Which folder a directory cluster was taken for, by the order the clusters
// around it were taken in: both writing orders, and every way another folder
// that may go on is ruled out or not.

#include "extensive/FolderGrowthOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using engine::FileClusters;
using engine::GrowthCandidate;

constexpr uint32_t kCluster = 100;
// Written entry first (a driver): the last file ends at 99, the first begins at 101.
constexpr FileClusters kDriverLast{96, 4};
constexpr FileClusters kDriverFirst{101, 3};
// Written data first (mtools): the last file ends where the first begins, which ends at 99.
constexpr FileClusters kMtoolsLast{90, 6};
constexpr FileClusters kMtoolsFirst{96, 4};

TEST(FolderGrowthOrder, TheFilesBesideTheClusterInEitherWritingOrder) {
  EXPECT_TRUE(engine::TakenAfterLastFile(kCluster, kDriverLast, kDriverFirst));
  EXPECT_TRUE(engine::TakenAfterLastFile(kCluster, kMtoolsLast, kMtoolsFirst));
  // A file between: another folder's written in turn, or one since deleted.
  EXPECT_FALSE(engine::TakenAfterLastFile(kCluster, FileClusters{90, 5}, kMtoolsFirst));
  EXPECT_FALSE(engine::TakenAfterLastFile(kCluster, kDriverLast, FileClusters{102, 3}));
  EXPECT_FALSE(engine::TakenAfterLastFile(kCluster, FileClusters{}, kDriverFirst));
  // Between them, files of folders that ended (which took no cluster then).
  const engine::ClosedFolderFileAt between = [](uint32_t cluster) -> std::optional<FileClusters> {
    if (cluster == 85) return FileClusters{85, 11};
    if (cluster == 93) return FileClusters{93, 7};
    return std::nullopt;
  };
  EXPECT_TRUE(engine::TakenAfterLastFile(kCluster, FileClusters{80, 5}, kMtoolsFirst, between));
  EXPECT_TRUE(engine::TakenAfterLastFile(kCluster, FileClusters{88, 5}, FileClusters{101, 1}, between));
  EXPECT_FALSE(engine::TakenAfterLastFile(kCluster, FileClusters{80, 5}, kMtoolsFirst));
  EXPECT_FALSE(engine::TakenAfterLastFile(kCluster, FileClusters{79, 5}, kMtoolsFirst, between));
}

TEST(FolderGrowthOrder, ACandidateOnlyWhereTheOrderShowsItAndRulesOutEveryOther) {
  const GrowthCandidate shown{1, 40, kMtoolsLast, false, false};
  const GrowthCandidate notShown{2, 30, FileClusters{20, 2}, false, false};
  const GrowthCandidate shownToo{3, 50, kMtoolsLast, false, false};
  GrowthCandidate seamBreaks = notShown;
  seamBreaks.SeamBreaks = true;
  GrowthCandidate sharesAName = notShown;
  sharesAName.SharesAName = true;
  GrowthCandidate lastClusterAfter = notShown;
  lastClusterAfter.LastCluster = kCluster + 5;
  GrowthCandidate lastFileAfter = notShown;
  lastFileAfter.LastFile = FileClusters{kCluster + 1, 1};
  GrowthCandidate lastFileUnknown = notShown;
  lastFileUnknown.LastFile.reset();
  GrowthCandidate deleted = shown;
  deleted.DeletedBeforeIt = true;
  // Taken together with the folder's last cluster (one mcopy of many files): right
  // after it, the first file written right after its last, or its last entry a
  // subfolder's; the files of any other folder do not matter.
  const FileClusters batchFirst{60, 5};
  const GrowthCandidate together{4, kCluster - 1, FileClusters{50, 10}, false, false};
  GrowthCandidate togetherAfterFolder = together;
  togetherAfterFolder.LastFile = FileClusters{20, 0};  // a subfolder's entry
  GrowthCandidate besideNotInTurn = together;
  besideNotInTurn.LastFile = FileClusters{40, 10};

  struct Case {
    const char* Name;
    std::vector<GrowthCandidate> Candidates;
    std::optional<FileClusters> First;
    std::optional<uint32_t> Folder;
  };
  const Case cases[] = {
      {"the one the order shows, alone", {shown}, kMtoolsFirst, 1u},
      {"another not ruled out", {shown, notShown}, kMtoolsFirst, std::nullopt},
      {"two the order shows (written in turns)", {shown, shownToo}, kMtoolsFirst, std::nullopt},
      {"another whose seam breaks", {seamBreaks, shown}, kMtoolsFirst, 1u},
      {"another holding one of its 8.3 names", {shown, sharesAName}, kMtoolsFirst, 1u},
      {"another whose last cluster lies past it", {shown, lastClusterAfter}, kMtoolsFirst, 1u},
      {"another whose last file lies past it", {shown, lastFileAfter}, kMtoolsFirst, 1u},
      {"another whose last file is not known", {shown, lastFileUnknown}, kMtoolsFirst, std::nullopt},
      {"every one ruled out", {seamBreaks, sharesAName}, kMtoolsFirst, std::nullopt},
      {"no first file to tell by", {shown}, std::nullopt, std::nullopt},
      {"none may go on", {}, kMtoolsFirst, std::nullopt},
      {"the one the order shows a deleted folder", {deleted}, kMtoolsFirst, std::nullopt},
      {"taken together, another not ruled out", {notShown, together}, batchFirst, 4u},
      {"taken together after a subfolder's entry", {notShown, togetherAfterFolder}, batchFirst, 4u},
      {"right after, its files not in turn", {notShown, besideNotInTurn}, batchFirst, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::FolderGrownInto(kCluster, c.First, c.Candidates), c.Folder) << c.Name;
  }
}

}  // namespace
