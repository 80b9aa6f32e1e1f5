#pragma once
// Who owns each cluster of a volume: one map of every cluster claimed by a record
// the scan read (live files' chains and runs, live folders, deleted files' runs,
// a deleted FAT entry's first cluster and the clusters its saved layout reads,
// where NTFS compressed units were written before they were compressed),
// each claim with its record and each record with what the disk tells of when it
// was written. Every outcome of a save (whole, "part of it now belongs to
// another file", overwritten, "may hold another file's bytes") comes from
// here, so that no save has a rule of its own for "is this cluster taken".
//
// The rules, for the record that asks about one of its clusters:
// - a live record keeps what its chain or runs hold against every deleted one
//   (where its clusters are a guess, on a volume found after a format, they are
//   weighed as a deleted record's are);
// - between two deleted records (two live ones on a volume the Extensive Scan
//   found, where "live" may be a record of the volume before a format; two live
//   FAT chains that share clusters) the one written later keeps the cluster, as
//   long as its claim is recorded and the order is evidence (an NTFS record's
//   log sequence number); where its claim is only a guess, or the order cannot
//   be told, the cluster may hold either record's bytes. FAT records carry no
//   order: their dates tell when the data was made, not when the entry was
//   written (a copy keeps them, a camera's clock is off, one 2-second step
//   ties);
// - two guesses that meet tell nothing: the clusters after a deleted FAT file's
//   first, read along its guessed layout, are another's only where a record
//   names them (its first cluster, a chain, a run); a record's own first cluster
//   yields only to a guess read straight on from the other's first cluster, not
//   to one that got there by passing over other files (the asker then merely
//   lies within that file's reach);
// - two records of exactly the same data (the same first cluster, size and
//   identity: an NTFS record's order, a FAT entry's name and times) are one file
//   met twice: a record and its copy in $MFTMirr, or a FAT entry and the one a
//   move left behind, marked deleted (the old place of the file, when the other
//   is live).
//
// The map is built once and sealed; a sealed map answers in logarithmic time
// from a sorted list of the stretches between claim boundaries, each with the
// claims that cover it, so a save over a million files stays near-linear.

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// When a record was written, as far as the disk tells: keys compared in turn,
// 0 where unknown. NTFS: the record's log sequence number, then the latest of
// its times; FAT: unknown (its dates are no evidence of the order).
struct WriteOrder {
  uint64_t First = 0;
  uint64_t Second = 0;
  bool operator==(const WriteOrder&) const = default;
};

enum class WrittenOrder { Later, Earlier, Unknown };

// Whether `a` was written after `b`. The first key both know and that differs
// tells; a later key that says the opposite makes the order unknown (a clock set
// back, a log begun anew by a format): neither is trusted then.
WrittenOrder CompareWriteOrder(const WriteOrder& a, const WriteOrder& b);

// Where a claim comes from: the record itself (a chain, a run, a FAT entry's
// first cluster), or a guess at what the disk no longer records: the clusters
// after a deleted FAT file's first, as its saved layout reads them; those an
// NTFS compressed unit was written to before it was compressed and freed them
// (ntfs::FreedUnitClusters), which hold its bytes until another file's are
// written there.
// `GuessedPastOthers`: clusters such a layout reaches only after passing over
// clusters other files hold, which it takes for files that were there before it;
// had they come after it, the file never reached that far.
enum class ClaimBasis : uint8_t { Recorded, Guessed, GuessedPastOthers };

// What the map says of a cluster to the record that asks.
enum class ClusterVerdict : uint8_t {
  Own,     // no other record holds it
  Shared,  // another record claims it and which wrote it last cannot be told
  Taken,   // another record holds it now: a live one, or one written later
};

inline constexpr uint64_t kNoCluster = UINT64_MAX;

// A record with claims: a file or folder of the volume.
struct ClaimantFacts {
  uint64_t Key = 0;  // the caller's: record number, record sector or FAT entry index
  bool Live = false;
  WriteOrder Order;
  uint64_t Size = 0;                   // its data's size in bytes
  uint64_t FirstCluster = kNoCluster;  // its data's first cluster
  // What else another record must share to hold the same data (FAT: a digest of
  // the entry's name and times); 0: its order (NTFS).
  uint64_t Identity = 0;
};

class ClusterOwners {
 public:
  static constexpr uint32_t kNobody = UINT32_MAX;
  // Claims of claimants past this many are not kept (a volume has far fewer records).
  static constexpr uint32_t kMostClaimants = (uint32_t{1} << 30) - 1;

  // Building. Keys are unique; claims of one claimant may be added in any order.
  uint32_t AddClaimant(const ClaimantFacts& facts);
  // Room for this many claimants and claims, so that a map of a whole volume is
  // not copied on its way up (memory touched for the first time costs).
  void Reserve(std::size_t claimants, std::size_t claims);
  // An empty map of the same claimants (their table shared, read-only), for
  // claims of another kind: a map made on the way to this one.
  ClusterOwners WithSameClaimants() const;
  void AddClaim(uint32_t claimant, uint64_t firstCluster, uint64_t clusters, ClaimBasis basis);
  // Sorts the claims into the stretches the queries read; nothing is added after.
  void Seal();

  bool Sealed() const { return sealed_; }
  std::size_t ClaimantCount() const { return claimants_->size(); }
  // The claimant of `key`, or kNobody.
  uint32_t Find(uint64_t key) const;
  const ClaimantFacts& Facts(uint32_t claimant) const { return (*claimants_)[claimant]; }

  // How many of the `count` clusters from `first` get one verdict for `asker`,
  // whose own claim on them is `basis`: at least 1 unless `count` is 0. Where no
  // record claims a cluster it is the asker's own.
  uint64_t Stretch(uint32_t asker, uint64_t first, uint64_t count, ClaimBasis basis, ClusterVerdict& verdict) const;
  ClusterVerdict VerdictAt(uint32_t asker, uint64_t cluster, ClaimBasis basis) const;

  // The live record whose old place `asker` is (its data exactly that record's),
  // or kNobody.
  uint32_t MovedTo(uint32_t asker) const;

  // Whether other records hold clusters, and when they were written against
  // `asker`. With `liveOnly`, of the live records: WrittenAfter where one was
  // written after the asker (it took the cluster from it), WrittenBefore where
  // they all may have been there before it (its writing went around them).
  // Else of every record's recorded claims (a guess is in nobody's way):
  // WrittenBefore where one may have been there before it (in its way),
  // WrittenAfter where all came after it. How many of the `count` clusters from
  // `first` answer alike.
  enum class Hold : uint8_t { None, WrittenBefore, WrittenAfter };
  uint64_t HoldStretch(uint32_t asker, uint64_t first, uint64_t count, bool liveOnly, Hold& hold) const;

 private:
  struct Claim {
    uint64_t First;
    uint32_t Clusters;
    uint32_t Claimant : 30;
    uint32_t BasisBits : 2;
  };
  // The clusters from First to the next stretch's First are covered by the
  // claims covers_[CoverBegin, next stretch's CoverBegin), those of live records
  // first (LiveCovers of them), then the recorded claims of deleted ones (up to
  // RecordedCovers in all), then guesses: a deleted record meets a live one at
  // once, and a guess weighs only what records name.
  struct Span {
    uint64_t First = 0;
    uint32_t CoverBegin = 0;
    uint32_t LiveCovers = 0;
    uint32_t RecordedCovers = 0;
  };
  // A claim on a stretch, in four bytes: a save over a crowd of records keeps
  // one per record and stretch.
  struct Cover {
    uint32_t Claimant : 30;
    uint32_t BasisBits : 2;
    ClaimBasis Basis() const { return static_cast<ClaimBasis>(BasisBits); }
  };

  // The index of the span holding `cluster`, or SIZE_MAX before the first.
  std::size_t SpanOf(uint64_t cluster) const;
  ClusterVerdict Judge(uint32_t asker, std::size_t span, ClaimBasis basis) const;
  Hold HoldIn(uint32_t asker, std::size_t span, bool liveOnly) const;
  // Walks the spans from `first` while `answer` gives the same; how many of the
  // `count` clusters it covered. `answer(span)` for a span; `none` before the first.
  template <class Answer, class Value>
  uint64_t SameAnswerStretch(uint64_t first, uint64_t count, Value none, Value& value, Answer answer) const;
  uint32_t CoverEnd(std::size_t span) const;
  ClusterVerdict JudgeAgainst(const ClaimantFacts& asker, ClaimBasis basis, const Cover& other) const;
  bool SameData(const ClaimantFacts& a, const ClaimantFacts& b) const;

  std::shared_ptr<std::vector<ClaimantFacts>> claimants_ = std::make_shared<std::vector<ClaimantFacts>>();
  std::vector<Claim> claims_;       // while building
  std::vector<uint32_t> byKey_;     // claimant indexes in key order, once sealed
  std::vector<Span> spans_;         // once sealed; the last one covers nothing and ends the map
  std::vector<Cover> covers_;
  bool sealed_ = false;
};

}  // namespace engine
