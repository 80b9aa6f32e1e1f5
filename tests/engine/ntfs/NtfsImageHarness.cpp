/*
 * Scans an image with the engine and lists what it found as a map from record id to path, folder
 * flag and deleted flag. The Sleuth Kit's fls yields the same kind of map, and its icat and istat
 * a record's bytes and clusters, so engine results can be compared with an independent reading.
 * Constructing a ScannedImage runs the whole scan; Listing only turns the stored results into
 * paths.
 */
#include "NtfsImageHarness.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "SectorReader.h"
#include "ntfs/NtfsQuickScan.h"
#include "ProcessTempFolder.h"

namespace ntfstest {
namespace {

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  char buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  ::pclose(pipe);
  return output;
}

// Keeps the shell from splitting or expanding a path; the text must hold no single quote itself.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

ScannedImage::ScannedImage(const std::string& imagePath, const std::set<uint64_t>& badSectors)
    : imagePath_(imagePath) {
  // The volume is opened below as drive D, so its device name must be mapped to the image before
  // OpenLogicalVolume.
  opener_.Map(u"\\\\.\\D:", imagePath);
  opener_.BadSectors = badSectors;
  files_ = std::make_unique<platform::PosixOutputFileSystem>();
  ctx_ = std::make_unique<engine::EngineContext>(host_, opener_);
  engine::EngineContext& ctx = *ctx_;
  engine::ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  ctx.Files = files_.get();
  ctx.RecoveryMode = engine::kModeQuickScan;
  ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
  if (engine::OpenLogicalVolume(ctx, u'D') == nullptr) throw std::runtime_error("cannot open " + imagePath);
  const auto sectors = static_cast<uint32_t>(std::filesystem::file_size(imagePath) / 512);
  ctx.SourceSelection = {engine::kFileSystemNtfs, 0, sectors, sectors, 0};
  ctx.ActiveVolume.FileSystemCode = engine::kFileSystemNtfs;
  detected_ = engine::DetectNtfsParameters(ctx, 0);
  if (detected_) engine::WalkMft(ctx);
}

std::map<uint32_t, ListedEntry> ScannedImage::Listing() {
  engine::ResultStore& results = ctx_->Results;
  // Filled before any path is built, so the order of folders in the results does not matter.
  std::map<uint32_t, std::pair<std::string, uint32_t>> folders;  // id -> name, parent
  for (const engine::TreeFolderNode& folder : results.TreeFolders) {
    folders.try_emplace(folder.Id, testsupport::ToUtf8(folder.Name), folder.ParentId);
  }
  auto pathOf = [&](uint32_t parent, const std::string& name) {
    std::string path = "/" + name;
    // Climbs to the root, record 5, putting each folder's name in front: /x.txt becomes
    // /Docs/x.txt. The bound of 64 ends a chain of parents that loops.
    for (int depth = 0; parent != 5 && depth < 64; ++depth) {
      const auto it = folders.find(parent);
      // A parent that is not among the folders marks the path, as in ?/x.txt.
      if (it == folders.end()) return "?" + path;
      path = "/" + it->second.first + path;
      parent = it->second.second;
    }
    return path;
  };
  std::map<uint32_t, ListedEntry> listing;
  for (const engine::TreeFolderNode& folder : results.TreeFolders) {
    listing[folder.Id] = {pathOf(folder.ParentId, testsupport::ToUtf8(folder.Name)), true, folder.Deleted != 0};
  }
  for (const engine::TreeFileNode& file : results.TreeFiles) {
    listing[file.Id] = {pathOf(file.ParentId, testsupport::ToUtf8(file.Name)), false, file.Deleted != 0};
  }
  return listing;
}

std::map<uint32_t, ListedEntry> FlsListing(const std::string& imagePath) {
  std::map<uint32_t, ListedEntry> listing;
  std::istringstream lines(RunCommand("fls -r -p " + Quoted(imagePath)));
  std::string line;
  while (std::getline(lines, line)) {
    // "r/r * 94-128-2:\tDocuments/x.txt"
    const std::size_t tab = line.find(":\t");
    if (tab == std::string::npos) continue;
    std::string path = line.substr(tab + 2);
    if (path.starts_with("$OrphanFiles")) continue;
    std::istringstream head(line.substr(0, tab));
    std::string type, token;
    head >> type >> token;
    const bool deleted = token == "*";
    if (deleted) head >> token;
    const uint32_t inode = static_cast<uint32_t>(std::stoul(token.substr(0, token.find('-'))));
    const bool isFolder = type.ends_with("/d");
    // Named streams and indexes of the system files ("$Secure:$SDS") are one file to us.
    if (inode < 64 && path.rfind(':') != std::string::npos && path.rfind(':') > path.rfind('/') + 1) {
      // Without a slash npos + 1 wraps to 0, so a colon past the first character still counts:
      // $Secure:$SDS becomes $Secure.
      path = path.substr(0, path.rfind(':'));
    }
    ListedEntry entry{"/" + path, isFolder, deleted};
    const auto it = listing.find(inode);
    // A record can be listed several times, for hard links or named streams; the shortest path
    // wins, so /a.txt beats /a.txt:note, and the first one stays on a tie.
    if (it == listing.end() || entry.Path.size() < it->second.Path.size()) listing[inode] = entry;
  }
  return listing;
}

std::vector<uint8_t> IcatBytes(const std::string& imagePath, uint32_t inode) {
  const std::string bytes = RunCommand("icat " + Quoted(imagePath) + " " + std::to_string(inode));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint64_t> IstatDataClusters(const std::string& imagePath, uint32_t inode) {
  std::istringstream lines(RunCommand("istat " + Quoted(imagePath) + " " + std::to_string(inode)));
  std::vector<uint64_t> clusters;
  bool inData = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Type: ")) {
      // 128 is the type number of $DATA and N/A marks the unnamed stream; any other Type line ends
      // the section.
      inData = line.starts_with("Type: $DATA (128-") && line.find("Name: N/A") != std::string::npos;
      continue;
    }
    if (!inData) continue;
    std::istringstream numbers(line);
    // Reading stops at the first word that is no number; a resident $DATA has no clusters, so the
    // result can be empty.
    for (uint64_t cluster = 0; numbers >> cluster;) clusters.push_back(cluster);
  }
  return clusters;
}

std::string FreshTempFolder(const std::string& name) { return testsupport::FreshFolderInProcessTemp(name).string(); }

}  // namespace ntfstest
