#include "copyout/CreatedPaths.h"

#include <algorithm>
#include <new>

#include "listing/FileFilters.h"

namespace engine {
namespace {

// Code units per name block: a save's names fill a block at a time.
constexpr std::size_t kBlockUnits = 16384;
constexpr std::size_t kFirstSlotCount = 64;

uint64_t CaseFoldedHash(uint32_t parent, std::u16string_view name) {
  uint64_t hash = 0xcbf29ce484222325ull ^ (uint64_t{parent} * 0x9E3779B97F4A7C15ull);
  for (char16_t c : name) {
    hash ^= UpperCaseChar(c);
    hash *= 0x100000001b3ull;
  }
  return hash ^ (hash >> 29);
}

bool SameWithoutCase(std::u16string_view a, const char16_t* b, uint32_t bLength) {
  if (a.size() != bLength) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && UpperCaseChar(a[i]) != UpperCaseChar(b[i])) return false;
  }
  return true;
}

}  // namespace

void CreatedPaths::AddFile(std::u16string_view path) { entries_[FindOrAddPath(path)].Kinds |= kFile; }

void CreatedPaths::AddKeptPartial(std::u16string_view path) {
  entries_[FindOrAddPath(path)].Kinds |= kKeptPartial;
}

void CreatedPaths::AddFolder(std::u16string_view path, uint64_t key, bool madeNow) {
  Entry& entry = entries_[FindOrAddPath(path)];
  if ((entry.Kinds & kFolder) != 0) return;
  if (path.size() > UINT32_MAX) throw std::bad_alloc();
  folders_.push_back({key, Keep(path), static_cast<uint32_t>(path.size()), madeNow});
  entry.Folder = static_cast<uint32_t>(folders_.size() - 1);
  entry.Kinds |= kFolder;
}

CreatedPaths::Made CreatedPaths::Find(std::u16string_view path) const {
  Made made;
  const uint32_t index = FindPath(path);
  if (index == kNone) return made;
  const Entry& entry = entries_[index];
  made.File = (entry.Kinds & kFile) != 0;
  made.KeptPartial = (entry.Kinds & kKeptPartial) != 0;
  if ((entry.Kinds & kFolder) != 0) {
    const FolderFacts& folder = folders_[entry.Folder];
    made.Folder = MadeFolder{folder.Key, std::u16string_view(folder.Path, folder.PathLength), folder.MadeNow};
  }
  return made;
}

// Walks the path a name at a time from its first; nothing when a folder on the
// way was never met.
uint32_t CreatedPaths::FindPath(std::u16string_view path) const {
  uint32_t parent = kNone;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find(u'\\', start);
    const std::u16string_view name = path.substr(start, slash == std::u16string_view::npos ? slash : slash - start);
    const uint32_t found = FindChild(parent, name, CaseFoldedHash(parent, name));
    if (found == kNone || slash == std::u16string_view::npos) return found;
    parent = found;
    start = slash + 1;
  }
}

uint32_t CreatedPaths::FindOrAddPath(std::u16string_view path) {
  uint32_t parent = kNone;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find(u'\\', start);
    const std::u16string_view name = path.substr(start, slash == std::u16string_view::npos ? slash : slash - start);
    const uint64_t hash = CaseFoldedHash(parent, name);
    uint32_t found = FindChild(parent, name, hash);
    if (found == kNone) found = AddChild(parent, name, hash);
    if (slash == std::u16string_view::npos) return found;
    parent = found;
    start = slash + 1;
  }
}

uint32_t CreatedPaths::FindChild(uint32_t parent, std::u16string_view name, uint64_t hash) const {
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) return kNone;
    const Entry& entry = entries_[slot - 1];
    if (entry.Parent == parent && SameWithoutCase(name, entry.Name, entry.Length)) return slot - 1;
  }
}

uint32_t CreatedPaths::AddChild(uint32_t parent, std::u16string_view name, uint64_t hash) {
  // At most three quarters full, so that a probe always meets a free slot.
  if ((entries_.size() + 1) * 4 > slots_.size() * 3) {
    Grow();
  }
  if (entries_.size() >= kNone - 1 || name.size() > UINT32_MAX) throw std::bad_alloc();
  entries_.push_back({Keep(name), static_cast<uint32_t>(name.size()), parent, kNone, 0});
  const auto index = static_cast<uint32_t>(entries_.size() - 1);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = index + 1;
  return index;
}

void CreatedPaths::Grow() {
  std::vector<uint32_t> slots(slots_.empty() ? kFirstSlotCount : slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  for (uint32_t index = 0; index < entries_.size(); ++index) {
    const Entry& entry = entries_[index];
    std::size_t i = CaseFoldedHash(entry.Parent, std::u16string_view(entry.Name, entry.Length)) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = index + 1;
  }
  slots_.swap(slots);
}

const char16_t* CreatedPaths::Keep(std::u16string_view text) {
  if (text.empty()) return u"";
  if (text.size() > kBlockUnits / 4) {
    // A long text gets a block of its own, put before the block being filled.
    auto own = std::make_unique_for_overwrite<char16_t[]>(text.size());
    std::copy(text.begin(), text.end(), own.get());
    const char16_t* at = own.get();
    blocks_.insert(blocks_.end() - (blockLeft_ > 0 ? 1 : 0), std::move(own));
    return at;
  }
  if (blockLeft_ < text.size()) {
    blocks_.push_back(std::make_unique_for_overwrite<char16_t[]>(kBlockUnits));
    blockLeft_ = kBlockUnits;
  }
  char16_t* at = blocks_.back().get() + (kBlockUnits - blockLeft_);
  std::copy(text.begin(), text.end(), at);
  blockLeft_ -= text.size();
  return at;
}

}  // namespace engine
