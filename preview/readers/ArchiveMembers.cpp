#include "ArchiveMembers.h"

#include <algorithm>
#include <utility>

#include "CZipAccess.h"
#include "ReaderFile.h"

namespace preview {

namespace {

// What one kept member costs: its record, its texts and the vector's slack.
uint64_t MemberBytes(const ArchiveMember& member) {
  return 2 * sizeof(ArchiveMember) + (member.name.capacity() + member.directory.capacity()) * sizeof(char16_t);
}

// The preview reads no larger archive whole.
constexpr uint64_t kMaxZipBytes = 256ull * 1024 * 1024;

}  // namespace

ArchiveMemberList::ArchiveMemberList(std::shared_ptr<PreviewBudget> budget, size_t maxMembers)
    : budget_(std::move(budget)), maxMembers_(maxMembers), charge_(budget_, 0) {}

bool ArchiveMemberList::Add(ArchiveMember member) {
  ++offered_;
  if (members_.size() >= maxMembers_) {
    if (budget_ != nullptr) budget_->MarkLeftOut();
    return false;
  }
  member.name.shrink_to_fit();
  member.directory.shrink_to_fit();
  if (!charge_.Grow(MemberBytes(member))) return false;
  members_.push_back(std::move(member));
  return true;
}

void ArchiveMemberList::Reverse() { std::reverse(members_.begin(), members_.end()); }

void ArchiveMemberList::Clear() {
  members_.clear();
  members_.shrink_to_fit();
  charge_ = BudgetCharge(budget_, 0);
  offered_ = 0;
  ended_ = WorkEnd::kNone;
}

ZipListing ListZipMembers(const uint8_t* bytes, uint64_t size, ArchiveMemberList& members, WorkGate* gate) {
  ZipHandle* handle = CZipAccess::OpenArchive(bytes, size, kZipSourceMemory);
  if (handle == nullptr) return ZipListing::kNotAnArchive;
  ZipItemInfo count;
  CZipAccess::GetItemInfo(handle, -1, count);
  for (int32_t i = 0; i < count.index; ++i) {
    if (gate != nullptr && !gate->Continue()) {
      members.SetEnded(gate->Ended());
      break;
    }
    ZipItemInfo info;
    if (CZipAccess::GetItemInfo(handle, i, info) != kZipOk) continue;  // never a row with another entry's values
    ArchiveMember member;
    // A folder's own entry, not a file that lies in one: its name ends with the
    // separator, or its attributes say so (an archiver that stores no slash).
    const bool folder = (!info.name.empty() && (info.name.back() == u'/' || info.name.back() == u'\\')) ||
                        (info.attributes & 0x10) != 0;
    member.directory = folder ? u"Yes" : u"No";
    member.name = std::move(info.name);
    member.size = info.compressedSize;
    member.times[0] = member.times[1] = info.creationTime;
    member.times[2] = info.modificationTime;
    member.attributes = info.attributes;
    // Past the cap or the budget nothing more is kept: the rest is only counted.
    members.Add(std::move(member));
  }
  CZipAccess::CloseArchive(handle);
  return ZipListing::kListed;
}

ZipListing ListZipMembers(const std::filesystem::path& path, ArchiveMemberList& members,
                          const std::shared_ptr<PreviewBudget>& budget, WorkGate* gate) {
  ReaderFile file(path);
  if (!file.IsOpen()) return ZipListing::kNotAnArchive;
  // The directory is walked in memory: one read of the file, not three per entry.
  const uint64_t wanted = std::min(file.Length(), kMaxZipBytes);
  BudgetCharge charge(budget, wanted);
  if (!charge) return ZipListing::kTooLarge;
  std::vector<uint8_t> bytes(static_cast<size_t>(wanted));
  bytes.resize(file.Read(bytes.data(), bytes.size()));
  return ListZipMembers(bytes.data(), bytes.size(), members, gate);
}

}  // namespace preview
