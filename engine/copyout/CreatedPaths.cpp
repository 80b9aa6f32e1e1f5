/*
 * Remembers the files, kept partials and folders of a save as a tree of names. A path is cut at
 * its backslashes, and each name becomes an entry holding its parent's index, found without regard
 * to case through a hash table of entry numbers. Texts are copied into blocks, so callers need not
 * keep theirs. The last folder and the last path walked are remembered to shorten the next walk;
 * lookups update them too, so even Find must not run on two threads at once without a lock.
 */
#include "copyout/CreatedPaths.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "copyout/NameFolding.h"

namespace engine {
namespace {

// Bytes per name block: a save's names fill a block at a time.
constexpr std::size_t kBlockBytes = 32768;
// Must be a power of two: slots are picked with size - 1 as a mask, and Grow only doubles.
constexpr std::size_t kFirstSlotCount = 64;

// The parent is mixed in so that equal names in different folders start at different slots. Units
// are folded first, because names that differ only in case must hash alike for FindChild to meet
// them.
uint64_t CaseFoldedHash(uint32_t parent, std::u16string_view name) {
  uint64_t hash = 0xcbf29ce484222325ull ^ (uint64_t{parent} * 0x9E3779B97F4A7C15ull);
  ForEachFoldedUnit(name, name.size(), [&hash](char16_t unit) {
    hash ^= unit;
    hash *= 0x100000001b3ull;
  });
  // Brings high bits down into the low ones, which are all that the slot mask looks at.
  return hash ^ (hash >> 29);
}

// The same units; equal texts are asked about in a row again and again.
bool SameUnits(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

template <class Text>
bool SameWithoutCase(std::u16string_view a, const Text& b, std::size_t bLength) {
  // Lengths are compared before any folding, so names of different lengths never match.
  if (a.size() != bLength) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char16_t c = b[i];
    if (IsSurrogate(a[i]) || IsSurrogate(c)) {
      // A letter beyond the first plane folds as a whole pair.
      std::u16string other;
      ForEachFoldedUnit(b, bLength, [&other](char16_t unit) { other += unit; });
      return FoldedName(a) == other;
    }
    // Equal units skip the folding, which is then needed only where the two spellings differ.
    if (a[i] != c && FoldedNameUnit(a[i]) != FoldedNameUnit(c)) return false;
  }
  return true;
}

}  // namespace

char16_t CreatedPaths::KeptText::operator[](std::size_t i) const {
  if (Narrow) return At[i];
  char16_t unit = 0;
  // Copied rather than read through a pointer: a wide text may start at an odd address, for
  // instance after a narrow name of 3 bytes in the same block.
  std::memcpy(&unit, At + 2 * i, sizeof unit);
  return unit;
}

std::u16string CreatedPaths::KeptText::ToString() const {
  std::u16string text(Length, u'\0');
  for (std::size_t i = 0; i < Length; ++i) text[i] = (*this)[i];
  return text;
}

// Kinds is a set of bits, so one path can be recorded as a file and as a kept partial at once.
void CreatedPaths::AddFile(std::u16string_view path) { entries_[FindOrAddPath(path)].Kinds |= kFile; }

void CreatedPaths::AddKeptPartial(std::u16string_view path) {
  entries_[FindOrAddPath(path)].Kinds |= kKeptPartial;
}

void CreatedPaths::AddFolder(std::u16string_view path, uint64_t key, bool madeNow) {
  Entry& entry = entries_[FindOrAddPath(path)];
  // The first record of a folder stands; a later key or madeNow for the same path is ignored.
  if ((entry.Kinds & kFolder) != 0) return;
  if (path.size() > UINT32_MAX) throw std::bad_alloc();
  // The whole path is kept beside the entry, which holds just its last name, so that Find can
  // return the folder as it was spelled here.
  const KeptText kept = Keep(path);
  folders_.push_back({key, kept.At, kept.Length, kept.Narrow, madeNow});
  entry.Folder = static_cast<uint32_t>(folders_.size() - 1);
  // Set last: if keeping the text or growing folders_ throws, the entry does not claim a folder it
  // has no facts for.
  entry.Kinds |= kFolder;
}

// A path met only as a parent of others has an entry without kinds, and so comes back as neither
// file, partial nor folder.
CreatedPaths::Made CreatedPaths::Find(std::u16string_view path) const {
  Made made;
  const uint32_t index = FindPath(path);
  if (index == kNone) return made;
  const Entry& entry = entries_[index];
  made.File = (entry.Kinds & kFile) != 0;
  made.KeptPartial = (entry.Kinds & kKeptPartial) != 0;
  if ((entry.Kinds & kFolder) != 0) {
    const FolderFacts& folder = folders_[entry.Folder];
    made.Folder =
        MadeFolder{folder.Key, KeptText{folder.Path, folder.PathLength, folder.Narrow}.ToString(), folder.MadeNow};
  }
  return made;
}

// A path is walked a name at a time; the files of a folder come one after
// another, so a walk starts at the folder of the last path walked when the path
// lies in it (the same text), else at the path's first name.
std::size_t CreatedPaths::WalkStart(std::u16string_view path, uint32_t& parent) const {
  const std::size_t lastSlash = path.rfind(u'\\');
  if (lastSlash == std::u16string_view::npos) return 0;
  const std::u16string_view folder = path.substr(0, lastSlash);
  // The text must match exactly; another spelling of the same folder is walked from its first name
  // and reaches the same entries.
  if (lastFolder_ != kNone && SameUnits(folder, lastFolderText_)) {
    parent = lastFolder_;
  } else if (lastPathKnown_ && lastPathEntry_ != kNone && SameUnits(folder, lastPath_)) {
    parent = lastPathEntry_;  // a file of the folder asked about last
  } else {
    return 0;
  }
  // For "C:\Out\a.txt" with "C:\Out" remembered, the walk starts at 7, the "a", with that folder
  // as parent.
  return lastSlash + 1;
}

void CreatedPaths::NoteFolder(std::u16string_view path, uint32_t folder) const {
  if (folder == kNone || folder == lastFolder_) return;
  lastFolderText_.assign(path.substr(0, path.rfind(u'\\')));
  lastFolder_ = folder;
}

void CreatedPaths::NotePath(std::u16string_view path, uint32_t parent, std::size_t nameStart, uint64_t hash,
                            uint32_t entry) const {
  // The copy of the text comes first because it can throw; the remembered values then still belong
  // to the old path.
  lastPath_.assign(path);
  lastPathParent_ = parent;
  lastPathNameStart_ = nameStart;
  lastPathHash_ = hash;
  lastPathEntry_ = entry;
  lastPathKnown_ = true;
}

// The entry of the last path walked; one added since it was walked is looked up.
uint32_t CreatedPaths::LastPathEntry() const {
  if (lastPathEntry_ == kNone) {
    const std::u16string_view name = std::u16string_view(lastPath_).substr(lastPathNameStart_);
    // A remembered miss is looked up again with the parent and hash already worked out, which
    // costs one probe instead of a walk.
    lastPathEntry_ = FindChild(lastPathParent_, name, lastPathHash_);
  }
  return lastPathEntry_;
}

// Nothing when a folder on the way was never met.
uint32_t CreatedPaths::FindPath(std::u16string_view path) const {
  if (lastPathKnown_ && SameUnits(path, lastPath_)) return LastPathEntry();
  uint32_t parent = kNone;
  for (std::size_t start = WalkStart(path, parent);;) {
    const std::size_t slash = path.find(u'\\', start);
    const std::u16string_view name = path.substr(start, slash == std::u16string_view::npos ? slash : slash - start);
    const uint64_t hash = CaseFoldedHash(parent, name);
    const uint32_t found = FindChild(parent, name, hash);
    if (slash == std::u16string_view::npos) {
      NoteFolder(path, parent);
      NotePath(path, parent, start, hash, found);
      return found;
    }
    // The path is not noted here, since there is no parent entry to remember it under.
    if (found == kNone) return kNone;
    parent = found;
    start = slash + 1;
  }
}

// Adds each name missing on the way, so recording "C:\Out\a.txt" first also makes entries for "C:"
// and "Out", with no kind set.
uint32_t CreatedPaths::FindOrAddPath(std::u16string_view path) {
  if (lastPathKnown_ && SameUnits(path, lastPath_)) {
    if (LastPathEntry() == kNone) {
      // This serves a Find that missed followed by an Add of the same text: only the last name is
      // added, without a walk.
      lastPathEntry_ = AddChild(lastPathParent_, path.substr(lastPathNameStart_), lastPathHash_);
    }
    return lastPathEntry_;
  }
  uint32_t parent = kNone;
  for (std::size_t start = WalkStart(path, parent);;) {
    const std::size_t slash = path.find(u'\\', start);
    const std::u16string_view name = path.substr(start, slash == std::u16string_view::npos ? slash : slash - start);
    const uint64_t hash = CaseFoldedHash(parent, name);
    uint32_t found = FindChild(parent, name, hash);
    if (found == kNone) found = AddChild(parent, name, hash);
    if (slash == std::u16string_view::npos) {
      NoteFolder(path, parent);
      NotePath(path, parent, start, hash, found);
      return found;
    }
    parent = found;
    start = slash + 1;
  }
}

uint32_t CreatedPaths::FindChild(uint32_t parent, std::u16string_view name, uint64_t hash) const {
  // Without slots the mask would wrap round to the largest value and index past the empty table.
  if (slots_.empty()) return kNone;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    // Slots hold the entry's index plus one, which leaves 0 to mean free; a free slot ends the
    // probe.
    if (slot == 0) return kNone;
    const Entry& entry = entries_[slot - 1];
    if (entry.Parent == parent && SameWithoutCase(name, entry.NameText(), entry.Length)) return slot - 1;
  }
}

uint32_t CreatedPaths::AddChild(uint32_t parent, std::u16string_view name, uint64_t hash) {
  // At most three quarters full, so that a probe always meets a free slot.
  if ((entries_.size() + 1) * 4 > slots_.size() * 3) {
    // The first entry makes the 64 slots, and the 49th doubles them, as 49 * 4 = 196 is more than
    // 64 * 3 = 192.
    Grow();
  }
  // Keeps every index below kNone, which has to go on meaning no entry.
  if (entries_.size() >= kNone - 1 || name.size() > UINT32_MAX) throw std::bad_alloc();
  const KeptText kept = Keep(name);
  entries_.push_back({kept.At, hash, kept.Length, parent, kNone, 0, kept.Narrow});
  const auto index = static_cast<uint32_t>(entries_.size() - 1);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  // The slot is filled after the steps that can throw, so it never points to an entry that was not
  // stored.
  slots_[i] = index + 1;
  return index;
}

void CreatedPaths::Grow() {
  std::vector<uint32_t> slots(slots_.empty() ? kFirstSlotCount : slots_.size() * 2, 0);
  const std::size_t mask = slots.size() - 1;
  // Entries keep their indexes and only the slots are worked out anew, from the stored hashes, so
  // no name is folded again.
  for (uint32_t index = 0; index < entries_.size(); ++index) {
    const Entry& entry = entries_[index];
    std::size_t i = entry.Hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = index + 1;
  }
  slots_.swap(slots);
}

CreatedPaths::KeptText CreatedPaths::Keep(std::u16string_view text) {
  if (text.size() > UINT32_MAX / 2) throw std::bad_alloc();
  const bool narrow = std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; });
  const std::size_t bytes = text.size() * (narrow ? 1 : 2);
  // An empty text takes no room, and its null pointer is never read because its length is 0.
  if (bytes == 0) return {nullptr, 0, true};
  uint8_t* at = nullptr;
  if (bytes > kBlockBytes / 4) {
    // A long text gets a block of its own, put before the block being filled.
    auto own = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    at = own.get();
    // The block being filled must stay last, as the next short text is placed through
    // blocks_.back(). With no room left there is none to keep last.
    blocks_.insert(blocks_.end() - (blockLeft_ > 0 ? 1 : 0), std::move(own));
  } else {
    if (blockLeft_ < bytes) {
      // The rest of the old block stays unused: less than 8,192 bytes, since longer texts do not
      // come this way.
      blocks_.push_back(std::make_unique_for_overwrite<uint8_t[]>(kBlockBytes));
      blockLeft_ = kBlockBytes;
    }
    at = blocks_.back().get() + (kBlockBytes - blockLeft_);
    blockLeft_ -= bytes;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (narrow) {
      at[i] = static_cast<uint8_t>(text[i]);
    } else {
      std::memcpy(at + 2 * i, &text[i], 2);
    }
  }
  // The pointer outlives growth of blocks_, which moves the owning pointers but not the bytes they
  // own.
  return {at, static_cast<uint32_t>(text.size()), narrow};
}

}  // namespace engine
