/*
 * Stands in for the disk in copy-out tests with maps and sets that a test can fill beforehand and
 * inspect afterwards. CreateFileForWriting puts an entry in Files and hands out a writer that
 * appends straight into that entry, so bytes and times show up there without waiting for Close.
 * Paths are compared exactly, case included, except in DiskExtentsOf. Parent folders are not
 * checked, so a file can exist without its folder.
 */
#pragma once
// An output file system in memory for copy-out tests: files with their bytes and
// times, folders, planted links, where volumes lie on the disks, and paths that
// cannot be created or written.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OutputFileSystem.h"
#include "listing/FileFilters.h"

namespace testsupport {

class MemoryOutputFileSystem final : public engine::OutputFileSystem {
 public:
  struct StoredFile {
    std::vector<uint8_t> Bytes;
    engine::OutputFileTimes Times;
    bool Closed = false;
    // Counts attempts, failed ones included.
    int Writes = 0;
  };
  std::map<std::u16string, StoredFile> Files;
  std::set<std::u16string> Folders;
  std::set<std::u16string> Uncreatable;  // CreateFileForWriting fails
  std::set<std::u16string> Unwritable;   // every Write fails
  std::set<std::u16string> Links;        // links planted in the target: neither file nor folder to us
  std::map<std::u16string, std::vector<engine::DiskExtent>> Extents;  // by path prefix
  bool RenamesFail = false;
  bool ReportsNewFolders = false;  // CreateFolderReportingNew tells which folders it made
  int Creations = 0;

  bool FileExists(const std::u16string& path) override {
    // True for whatever occupies the name, so RenameFile also refuses a target that is a folder or
    // a link.
    return Files.count(path) != 0 || Folders.count(path) != 0 || Links.count(path) != 0;
  }
  bool FolderExists(const std::u16string& path) override { return Folders.count(path) != 0; }
  bool LinkExists(const std::u16string& path) override { return Links.count(path) != 0; }
  bool CreateFolder(const std::u16string& path) override {
    if (Files.count(path) != 0 || Links.count(path) != 0) return false;
    Folders.insert(path);
    return true;
  }
  bool CreateFolderReportingNew(const std::u16string& path, bool& madeNow) override {
    // Has to be worked out before CreateFolder inserts the path, or a new folder would look like
    // an old one.
    madeNow = ReportsNewFolders && !FileExists(path);
    return CreateFolder(path);
  }
  bool RenameFile(const std::u16string& from, const std::u16string& to) override {
    if (RenamesFail || Files.count(from) == 0 || FileExists(to)) return false;
    Files[to] = std::move(Files[from]);
    Files.erase(from);
    return true;
  }
  bool RenameFileOver(const std::u16string& from, const std::u16string& to) override {
    // RenamesFail is not consulted here, so a test can fail plain renames while this one still
    // works.
    if (Files.count(from) == 0) return false;
    Files[to] = std::move(Files[from]);
    Files.erase(from);
    return true;
  }
  std::vector<engine::DiskExtent> DiskExtentsOf(const std::u16string& path) override {
    const std::vector<engine::DiskExtent>* found = nullptr;
    size_t longest = 0;
    for (const auto& [prefix, extents] : Extents) {
      const bool under = path.size() >= prefix.size() && engine::UpperCaseText(path.substr(0, prefix.size())) ==
                                                             engine::UpperCaseText(prefix);
      // The longest matching prefix wins, whatever the map order: with "C:" and "C:\mnt" both set,
      // "c:\mnt\a" matches at lengths 2 and 6 and gets the extents of the second.
      if (under && prefix.size() >= longest) {
        found = &extents;
        longest = prefix.size();
      }
    }
    return found != nullptr ? *found : std::vector<engine::DiskExtent>{};
  }
  std::unique_ptr<engine::OutputFile> CreateFileForWriting(const std::u16string& path) override {
    if (Uncreatable.count(path) != 0 || Folders.count(path) != 0 || Links.count(path) != 0) return nullptr;
    ++Creations;
    // An existing file is replaced by an empty one, losing its bytes, times and write count.
    Files[path] = StoredFile{};
    // The writer keeps a reference into the map. Adding other entries leaves it valid, but
    // renaming or removing this file destroys the entry, so finish with the writer first. Whether
    // writes fail is fixed here; later changes to Unwritable do not reach an open writer.
    return std::make_unique<File>(Files[path], Unwritable.count(path) != 0);
  }
  // Made through CreateFileWithFreeName: the caller vouched that no other case of the name is there.
  std::set<std::u16string> MadeWithFreeName;
  std::unique_ptr<engine::OutputFile> CreateFileWithFreeName(const std::u16string& path) override {
    MadeWithFreeName.insert(path);
    return CreateFileForWriting(path);
  }
  bool RemoveFile(const std::u16string& path) override { return Files.erase(path) != 0; }
  bool RemoveFolder(const std::u16string& path) override { return Folders.erase(path) != 0; }
  std::vector<std::u16string> FilesInFolder(const std::u16string&) override { return {}; }
  std::u16string TempFolder() override { return u"T:\\"; }

 private:
  class File final : public engine::OutputFile {
   public:
    File(StoredFile& stored, bool failing) : stored_(stored), failing_(failing) {}
    bool Write(std::span<const uint8_t> bytes) override {
      ++stored_.Writes;
      // A failed write leaves the bytes already stored, and the file itself stays in Files.
      if (failing_) return false;
      stored_.Bytes.insert(stored_.Bytes.end(), bytes.begin(), bytes.end());
      return true;
    }
    bool SetTimes(const engine::OutputFileTimes& times) override {
      stored_.Times = times;
      return true;
    }
    bool Close() override {
      stored_.Closed = true;
      return true;
    }

   private:
    StoredFile& stored_;
    bool failing_;
  };
};

}  // namespace testsupport
