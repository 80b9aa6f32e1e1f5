// The ownership map over claims placed by hand: who keeps a cluster two records
// claim, how far a verdict reaches, and a file met again at its old place.

#include "ownership/ClusterOwners.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using engine::ClaimantFacts;
using engine::ClaimBasis;
using engine::ClusterOwners;
using engine::ClusterVerdict;
using engine::WriteOrder;

ClaimantFacts Record(uint64_t key, bool live, WriteOrder order, uint64_t firstCluster = engine::kNoCluster,
                     uint64_t size = 0, uint64_t identity = 0) {
  return ClaimantFacts{key, live, order, size, firstCluster, identity};
}

// Two records claim cluster 12: A clusters 10 to 14, B cluster 12 alone.
struct TwoRecordsCase {
  const char* Label;
  bool ALive;
  WriteOrder A;
  ClaimBasis ABasis;
  bool BLive;
  WriteOrder B;
  ClusterVerdict ForA;
  ClusterVerdict ForB;
  ClaimBasis BBasis = ClaimBasis::Recorded;
};

void PrintTo(const TwoRecordsCase& c, std::ostream* os) { *os << c.Label; }

class TwoRecordsOnOneCluster : public testing::TestWithParam<TwoRecordsCase> {};

TEST_P(TwoRecordsOnOneCluster, TheOneWrittenLaterKeepsIt) {
  const TwoRecordsCase& c = GetParam();
  ClusterOwners owners;
  const uint32_t a = owners.AddClaimant(Record(1, c.ALive, c.A));
  const uint32_t b = owners.AddClaimant(Record(2, c.BLive, c.B));
  owners.AddClaim(a, 10, 5, c.ABasis);
  owners.AddClaim(b, 12, 1, c.BBasis);
  owners.Seal();
  EXPECT_EQ(owners.VerdictAt(a, 12, c.ABasis), c.ForA);
  EXPECT_EQ(owners.VerdictAt(b, 12, c.BBasis), c.ForB);
  // The clusters only A claims are A's, whatever became of 12.
  EXPECT_EQ(owners.VerdictAt(a, 11, c.ABasis), ClusterVerdict::Own);
  EXPECT_EQ(owners.VerdictAt(a, 13, c.ABasis), ClusterVerdict::Own);
}

constexpr ClusterVerdict kOwn = ClusterVerdict::Own;
constexpr ClusterVerdict kShared = ClusterVerdict::Shared;
constexpr ClusterVerdict kTaken = ClusterVerdict::Taken;

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoRecordsOnOneCluster,
    testing::Values(
        // Deleted both: the log sequence number tells, then the times.
        TwoRecordsCase{"LaterLogNumberKeepsIt", false, {200, 0}, ClaimBasis::Recorded, false, {100, 0}, kOwn, kTaken},
        TwoRecordsCase{"EarlierLogNumberLosesIt", false, {100, 0}, ClaimBasis::Recorded, false, {200, 0}, kTaken, kOwn},
        TwoRecordsCase{"TimesTellWhereTheLogDoesNot", false, {0, 20}, ClaimBasis::Recorded, false, {0, 10}, kOwn, kTaken},
        TwoRecordsCase{"EqualLogNumbersThenTimes", false, {7, 10}, ClaimBasis::Recorded, false, {7, 20}, kTaken, kOwn},
        // Where the order cannot be told, either may hold the other's bytes.
        TwoRecordsCase{"NothingTells", false, {0, 0}, ClaimBasis::Recorded, false, {100, 50}, kShared, kShared},
        TwoRecordsCase{"TheSameTimes", false, {0, 30}, ClaimBasis::Recorded, false, {0, 30}, kShared, kShared},
        TwoRecordsCase{"LogAndTimesDisagree", false, {200, 10}, ClaimBasis::Recorded, false, {100, 20}, kShared, kShared},
        // A later file's guessed cluster may never have been its own.
        TwoRecordsCase{"ALaterGuess", false, {200, 0}, ClaimBasis::Guessed, false, {100, 0}, kShared, kShared},
        TwoRecordsCase{"AnEarlierGuess", false, {100, 0}, ClaimBasis::Guessed, false, {200, 0}, kTaken, kOwn},
        // Two guesses that meet tell nothing: neither record names the cluster. A
        // guess over a cluster a deleted record names may hold its bytes, and so
        // may that record, whatever their order.
        TwoRecordsCase{"TwoGuessesTellNothing", false, {0, 0}, ClaimBasis::Guessed, false, {0, 0}, kOwn, kOwn,
                       ClaimBasis::Guessed},
        TwoRecordsCase{"AGuessOverAFirstCluster", false, {0, 0}, ClaimBasis::Guessed, false, {0, 0}, kShared, kShared},
        // A guess that got there only by passing over other files' clusters still
        // reads a cluster a record names, but is no evidence against that record.
        TwoRecordsCase{"AGuessPastOtherFilesOverAFirstCluster", false, {0, 0}, ClaimBasis::GuessedPastOthers, false,
                       {0, 0}, kShared, kOwn},
        // A live record keeps what it claims; two live ones (a volume found after a
        // format) go by their order.
        TwoRecordsCase{"LiveBeforeALaterDeleted", true, {100, 0}, ClaimBasis::Recorded, false, {200, 0}, kOwn, kTaken},
        TwoRecordsCase{"TwoLive", true, {100, 0}, ClaimBasis::Recorded, true, {200, 0}, kTaken, kOwn},
        // Two live FAT chains that share a cluster (cross-linked): no order tells.
        TwoRecordsCase{"TwoLiveChainsCrossLinked", true, {0, 0}, ClaimBasis::Recorded, true, {0, 0}, kShared, kShared},
        // A live record's guessed clusters (a volume found after a format, its FAT
        // gone) take nothing from a deleted one written after it; its recorded
        // ones do.
        TwoRecordsCase{"ALiveGuessBeforeALaterDeleted", true, {100, 0}, ClaimBasis::Guessed, false, {200, 0}, kTaken,
                       kOwn},
        TwoRecordsCase{"ALiveGuessAfterAnEarlierDeleted", true, {200, 0}, ClaimBasis::Guessed, false, {100, 0}, kShared,
                       kShared}),
    [](const testing::TestParamInfo<TwoRecordsCase>& info) { return std::string(info.param.Label); });

TEST(ClusterOwners, AVerdictReachesAsFarAsTheClaimsBehindItStayTheSame) {
  ClusterOwners owners;
  const uint32_t file = owners.AddClaimant(Record(1, false, {0, 10}));
  const uint32_t later = owners.AddClaimant(Record(2, false, {0, 20}));
  const uint32_t live = owners.AddClaimant(Record(3, true, {0, 5}));
  owners.AddClaim(file, 100, 20, ClaimBasis::Recorded);
  owners.AddClaim(later, 105, 3, ClaimBasis::Recorded);
  owners.AddClaim(live, 108, 2, ClaimBasis::Recorded);
  owners.AddClaim(later, 300, 1, ClaimBasis::Recorded);  // far away: no stretch of the file's ends there
  owners.Seal();

  ClusterVerdict verdict = kOwn;
  EXPECT_EQ(owners.Stretch(file, 100, 20, ClaimBasis::Recorded, verdict), 5u);
  EXPECT_EQ(verdict, kOwn);
  // A later deleted record, then a live one: taken alike, one stretch.
  EXPECT_EQ(owners.Stretch(file, 105, 15, ClaimBasis::Recorded, verdict), 5u);
  EXPECT_EQ(verdict, kTaken);
  EXPECT_EQ(owners.Stretch(file, 110, 10, ClaimBasis::Recorded, verdict), 10u);
  EXPECT_EQ(verdict, kOwn);
  // Where no record claims a cluster, it is the asker's, to the end asked.
  EXPECT_EQ(owners.Stretch(file, 400, 7, ClaimBasis::Recorded, verdict), 7u);
  EXPECT_EQ(verdict, kOwn);
  EXPECT_EQ(owners.Stretch(file, 0, 50, ClaimBasis::Recorded, verdict), 50u);
  EXPECT_EQ(verdict, kOwn);
  EXPECT_EQ(owners.Stretch(file, 100, 0, ClaimBasis::Recorded, verdict), 0u);
  EXPECT_EQ(owners.Find(2), later);
  EXPECT_EQ(owners.Find(4), ClusterOwners::kNobody);
}

// A damaged folder's entries may all name one cluster: past a crowd of them, any
// may hold it, without weighing each against each; a live claim still takes it.
TEST(ClusterOwners, ACrowdOfDeletedRecordsOnOneClusterShareIt) {
  ClusterOwners owners;
  std::vector<uint32_t> crowd;
  for (uint64_t i = 0; i < 100; ++i) {
    crowd.push_back(owners.AddClaimant(Record(i, false, {100 + i, 0})));
    owners.AddClaim(crowd.back(), 7, 1, ClaimBasis::Recorded);
  }
  const uint32_t few = owners.AddClaimant(Record(1000, false, {500, 0}));
  const uint32_t fewer = owners.AddClaimant(Record(1001, false, {400, 0}));
  owners.AddClaim(few, 20, 1, ClaimBasis::Recorded);
  owners.AddClaim(fewer, 20, 1, ClaimBasis::Recorded);
  owners.Seal();
  EXPECT_EQ(owners.VerdictAt(crowd.back(), 7, ClaimBasis::Recorded), kShared);  // written last, yet one of a crowd
  EXPECT_EQ(owners.VerdictAt(crowd.front(), 7, ClaimBasis::Recorded), kShared);
  EXPECT_EQ(owners.VerdictAt(few, 20, ClaimBasis::Recorded), kOwn);
  EXPECT_EQ(owners.VerdictAt(fewer, 20, ClaimBasis::Recorded), kTaken);

  ClusterOwners withLive;
  for (uint64_t i = 0; i < 100; ++i) {
    withLive.AddClaim(withLive.AddClaimant(Record(i, false, {100 + i, 0})), 7, 1, ClaimBasis::Recorded);
  }
  withLive.AddClaim(withLive.AddClaimant(Record(500, true, {1, 0})), 7, 1, ClaimBasis::Recorded);
  withLive.Seal();
  EXPECT_EQ(withLive.VerdictAt(0, 7, ClaimBasis::Recorded), kTaken);
}

// A claim longer than 2^32 clusters (a damaged run) is kept whole.
TEST(ClusterOwners, AClaimBeyondFourBillionClustersCoversAllOfThem) {
  ClusterOwners owners;
  const uint32_t huge = owners.AddClaimant(Record(1, true, {1, 0}));
  const uint32_t deleted = owners.AddClaimant(Record(2, false, {2, 0}));
  owners.AddClaim(huge, 10, uint64_t{1} << 33, ClaimBasis::Recorded);
  owners.AddClaim(deleted, (uint64_t{1} << 32) + 5, 1, ClaimBasis::Recorded);
  owners.AddClaim(deleted, (uint64_t{1} << 33) + 10, 1, ClaimBasis::Recorded);
  owners.Seal();
  EXPECT_EQ(owners.VerdictAt(deleted, (uint64_t{1} << 32) + 5, ClaimBasis::Recorded), kTaken);
  EXPECT_EQ(owners.VerdictAt(deleted, (uint64_t{1} << 33) + 10, ClaimBasis::Recorded), kOwn);
}

// A FAT file moved elsewhere leaves its entry behind, marked deleted, naming the
// clusters the file still holds: the same first cluster, size and times.
TEST(ClusterOwners, AMovedFileIsItsOldPlace) {
  ClusterOwners owners;
  const WriteOrder written{0x3A640000, 0x3A6400};
  const uint32_t moved = owners.AddClaimant(Record(1, true, written, 40, 5000));
  const uint32_t oldPlace = owners.AddClaimant(Record(2, false, written, 40, 5000));
  const uint32_t rewritten = owners.AddClaimant(Record(3, false, {0x3A640010, 0}, 40, 5000));
  const uint32_t shorter = owners.AddClaimant(Record(4, false, written, 40, 4000));
  const uint32_t copy = owners.AddClaimant(Record(5, false, written, 40, 5000));
  for (const uint32_t claimant : {moved, oldPlace, rewritten, shorter, copy}) {
    owners.AddClaim(claimant, 40, 3, ClaimBasis::Recorded);
  }
  owners.Seal();
  EXPECT_EQ(owners.MovedTo(oldPlace), moved);
  EXPECT_EQ(owners.MovedTo(copy), moved);
  EXPECT_EQ(owners.MovedTo(rewritten), ClusterOwners::kNobody);  // another file, written since
  EXPECT_EQ(owners.MovedTo(shorter), ClusterOwners::kNobody);
  EXPECT_EQ(owners.MovedTo(moved), ClusterOwners::kNobody);  // the live file is no old place

  // Moved, then deleted: two deleted entries of one file, neither taking the other's bytes.
  ClusterOwners deletedTwice;
  const uint32_t first = deletedTwice.AddClaimant(Record(1, false, written, 40, 5000));
  const uint32_t second = deletedTwice.AddClaimant(Record(2, false, written, 40, 5000));
  deletedTwice.AddClaim(first, 40, 3, ClaimBasis::Recorded);
  deletedTwice.AddClaim(second, 40, 3, ClaimBasis::Recorded);
  deletedTwice.Seal();
  EXPECT_EQ(deletedTwice.VerdictAt(first, 41, ClaimBasis::Recorded), kOwn);
  EXPECT_EQ(deletedTwice.VerdictAt(second, 40, ClaimBasis::Recorded), kOwn);
  EXPECT_EQ(deletedTwice.MovedTo(first), ClusterOwners::kNobody);

  // FAT entries carry no order but their name and times (their identity): a new
  // file of the same size on the same first cluster, written within the same
  // time step under another name, is no move.
  ClusterOwners fat;
  const uint32_t live = fat.AddClaimant(Record(1, true, {}, 40, 5000, 0xAB));
  const uint32_t left = fat.AddClaimant(Record(2, false, {}, 40, 5000, 0xAB));
  const uint32_t other = fat.AddClaimant(Record(3, false, {}, 40, 5000, 0xCD));
  for (const uint32_t claimant : {live, left, other}) fat.AddClaim(claimant, 40, 3, ClaimBasis::Recorded);
  fat.Seal();
  EXPECT_EQ(fat.MovedTo(left), live);
  EXPECT_EQ(fat.MovedTo(other), ClusterOwners::kNobody);
  EXPECT_EQ(fat.VerdictAt(other, 40, ClaimBasis::Recorded), kTaken);
}

}  // namespace
