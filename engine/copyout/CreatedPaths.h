#pragma once
// The paths one save run made: its files, its folders (each with the disk folder
// it stands for) and the files it cut short and kept under a new name. Paths
// compare without case, folded past the rules of every Windows file system
// (NameFolding.h): a path this run made is found by every name the target could
// take for it.
//
// A save of the deleted files of a large volume adds thousands of paths, and
// every page of memory it touches costs a fault, so no string is kept per path:
// a path is a name under the path of its folder (split at '\'), the names lie
// side by side in large blocks (a byte a unit where every unit fits one), and one
// open-addressing table finds a (folder, name) pair. A path costs its last name
// and a few dozen bytes.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class CreatedPaths {
 public:
  struct MadeFolder {
    uint64_t Key = 0;            // the disk folder it stands for
    std::u16string Path;         // as it was first made (its case)
    bool MadeNow = false;        // it was not there before: it holds only what this run put in it
  };
  // What the run made at a path; all empty when it made nothing there.
  struct Made {
    bool File = false;
    bool KeptPartial = false;
    std::optional<MadeFolder> Folder;
    bool Any() const { return File || KeptPartial || Folder.has_value(); }
  };

  CreatedPaths() = default;
  // Entries point into the name blocks: the table is never copied.
  CreatedPaths(const CreatedPaths&) = delete;
  CreatedPaths& operator=(const CreatedPaths&) = delete;

  void AddFile(std::u16string_view path);
  void AddKeptPartial(std::u16string_view path);
  // The first folder made at a path stays: a second one there adds nothing.
  void AddFolder(std::u16string_view path, uint64_t key, bool madeNow);
  Made Find(std::u16string_view path) const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  enum Kind : uint8_t { kFile = 1, kFolder = 2, kKeptPartial = 4 };

  // Text in a block: one byte a code unit when every unit is below 0x100, else two.
  struct KeptText {
    const uint8_t* At = nullptr;
    uint32_t Length = 0;  // in code units
    bool Narrow = true;
    char16_t operator[](std::size_t i) const;
    std::u16string ToString() const;
  };
  // One name under its folder; Kinds is 0 for a folder that only leads to a path.
  struct Entry {
    const uint8_t* Name = nullptr;
    uint64_t Hash = 0;  // CaseFoldedHash of the name under its folder, kept for growing the table
    uint32_t Length = 0;
    uint32_t Parent = kNone;
    uint32_t Folder = kNone;  // index into folders_
    uint8_t Kinds = 0;
    bool Narrow = true;
    KeptText NameText() const { return {Name, Length, Narrow}; }
  };
  struct FolderFacts {
    uint64_t Key = 0;
    const uint8_t* Path = nullptr;
    uint32_t PathLength = 0;
    bool Narrow = true;
    bool MadeNow = false;
  };

  uint32_t FindPath(std::u16string_view path) const;
  uint32_t FindOrAddPath(std::u16string_view path);
  std::size_t WalkStart(std::u16string_view path, uint32_t& parent) const;
  void NoteFolder(std::u16string_view path, uint32_t folder) const;
  void NotePath(std::u16string_view path, uint32_t parent, std::size_t nameStart, uint64_t hash, uint32_t entry) const;
  uint32_t LastPathEntry() const;
  uint32_t FindChild(uint32_t parent, std::u16string_view name, uint64_t hash) const;
  uint32_t AddChild(uint32_t parent, std::u16string_view name, uint64_t hash);
  void Grow();
  KeptText Keep(std::u16string_view text);

  std::deque<Entry> entries_;  // a deque: growing never moves nor copies what is there
  std::deque<FolderFacts> folders_;
  std::vector<uint32_t> slots_;  // entry index + 1; 0 is free
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::size_t blockLeft_ = 0;
  // The folder of the last path walked, and its text as given (WalkStart).
  mutable uint32_t lastFolder_ = kNone;
  mutable std::u16string lastFolderText_;
  // The last path walked to its end, the entry of its folder (the walk never
  // met a folder that is not there), where its last name starts and that name's
  // hash: a save asks whether a path is free, then takes it.
  mutable std::u16string lastPath_;
  mutable uint32_t lastPathParent_ = kNone;
  mutable std::size_t lastPathNameStart_ = 0;
  mutable uint64_t lastPathHash_ = 0;
  mutable uint32_t lastPathEntry_ = kNone;  // its own entry, when it has one: the folder of the paths that follow
  mutable bool lastPathKnown_ = false;
};

}  // namespace engine
