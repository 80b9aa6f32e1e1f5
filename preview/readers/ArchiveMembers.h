#pragma once
// The members of an archive as its listing shows them, one row each, held within
// the preview's budget: an archive of a few megabytes can name tens of thousands
// of members (and a damaged directory can claim millions), so the list stops at
// a cap on rows and at what the budget grants, and says that the rest is left out.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PreviewBudget.h"
#include "WorkGate.h"

namespace preview {

struct ArchiveMember {
  std::u16string name;
  std::u16string directory;  // the "Directory" column as it is shown
  int64_t size = 0;          // the "File Size" column
  // FILETIMEs (UTC) of the time columns, in their order; 0 shows nothing.
  uint64_t times[3] = {};
  uint32_t attributes = 0;
};

// Rows of an archive listing: at most seven columns each, so a million cells.
constexpr size_t kMaxArchiveMembers = 150'000;

class ArchiveMemberList {
 public:
  explicit ArchiveMemberList(std::shared_ptr<PreviewBudget> budget, size_t maxMembers = kMaxArchiveMembers);
  ArchiveMemberList(const ArchiveMemberList&) = delete;
  ArchiveMemberList& operator=(const ArchiveMemberList&) = delete;

  // Keeps the member; false, with nothing kept, past the cap or the budget (the
  // member is counted as offered either way).
  bool Add(ArchiveMember member);
  // The members kept, last first (as a cabinet lists them).
  void Reverse();
  void Clear();

  size_t Count() const { return members_.size(); }
  const ArchiveMember& operator[](size_t index) const { return members_[index]; }
  // Members the reader came to, kept or not.
  uint64_t Offered() const { return offered_; }
  bool LeftOut() const { return offered_ > members_.size() || ended_ != WorkEnd::kNone; }
  // Why the reader stopped before the archive's end (its gate ended it), if it did:
  // the members read so far are kept.
  WorkEnd Ended() const { return ended_; }
  void SetEnded(WorkEnd ended) { ended_ = ended; }

 private:
  std::shared_ptr<PreviewBudget> budget_;
  size_t maxMembers_;
  std::vector<ArchiveMember> members_;
  BudgetCharge charge_;  // the members kept
  uint64_t offered_ = 0;
  WorkEnd ended_ = WorkEnd::kNone;
};

enum class ZipListing { kListed, kNotAnArchive, kTooLarge };

// The members of a ZIP archive, read from the file's bytes held in memory (charged
// to the list's budget while they are read): name, "Yes" for a folder's own entry
// and "No" for a file (also one inside a folder), the compressed size, the creation
// time twice and the modification time. An entry whose record cannot be read is
// passed over. The gate, when given, is asked before each entry; the members read
// before it ended the listing are kept.
ZipListing ListZipMembers(const std::filesystem::path& path, ArchiveMemberList& members,
                          const std::shared_ptr<PreviewBudget>& budget, WorkGate* gate = nullptr);
ZipListing ListZipMembers(const uint8_t* bytes, uint64_t size, ArchiveMemberList& members,
                          WorkGate* gate = nullptr);

}  // namespace preview
