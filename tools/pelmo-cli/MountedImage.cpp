#include "MountedImage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace cli {
namespace {

namespace fs = std::filesystem;

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

bool SameFile(const std::string& path, const struct stat& image) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_dev == image.st_dev && info.st_ino == image.st_ino;
}

// "major:minor" as in /sys/block/*/dev and in mountinfo.
std::optional<dev_t> ParseDeviceNumber(const std::string& text) {
  unsigned major = 0, minor = 0;
  char colon = 0;
  if (std::sscanf(text.c_str(), "%u%c%u", &major, &colon, &minor) != 3 || colon != ':') return std::nullopt;
  return makedev(major, minor);
}

bool DeviceNumberIs(const fs::path& devFile, dev_t device) { return ParseDeviceNumber(FirstLine(devFile)) == device; }

// The device of the file system the folder would be made on.
std::optional<dev_t> DeviceOfFolder(fs::path folder) {
  std::error_code error;
  folder = fs::absolute(folder, error);
  for (; !folder.empty(); folder = folder.parent_path()) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return info.st_dev;
    if (folder == folder.parent_path()) break;
  }
  return std::nullopt;
}

// A mountinfo field with its octal escapes ("\040" for a space) undone.
std::string Unescaped(const std::string& field) {
  auto isOctal = [](char c) { return c >= '0' && c <= '7'; };
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        isOctal(field[i + 1]) && isOctal(field[i + 2]) && isOctal(field[i + 3])) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

struct MountEntry {
  std::string Type;
  std::string Source;
};

// The mount of the file system with device number `device`; a later mount over
// the same device number hides an earlier one.
std::optional<MountEntry> MountOf(dev_t device, const std::string& mountInfoPath) {
  std::ifstream in(mountInfoPath);
  std::string line;
  std::optional<MountEntry> found;
  // "ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [TAGS...] - FSTYPE SOURCE OPTIONS"
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, number, field;
    if (!(fields >> id >> parent >> number) || ParseDeviceNumber(number) != device) continue;
    while (fields >> field && field != "-") {
    }
    MountEntry mount;
    if (fields >> mount.Type >> mount.Source) found = MountEntry{Unescaped(mount.Type), Unescaped(mount.Source)};
  }
  return found;
}

// The loop device ("loop0", or a partition of it) backed by the image whose
// file system has the device number `target`.
std::optional<std::string> LoopDeviceBackedByImage(const struct stat& image, dev_t target, const std::string& sysRoot) {
  std::error_code error;
  for (const fs::directory_entry& block : fs::directory_iterator(fs::path(sysRoot) / "block", error)) {
    const std::string name = block.path().filename().string();
    if (!name.starts_with("loop")) continue;
    const std::string backing = FirstLine(block.path() / "loop" / "backing_file");
    if (backing.empty() || !SameFile(backing, image)) continue;
    if (DeviceNumberIs(block.path() / "dev", target)) return name;
    // Its partitions: loop0p1 and so on.
    for (const fs::directory_entry& part : fs::directory_iterator(block.path(), error)) {
      if (part.path().filename().string().starts_with(name + "p") && DeviceNumberIs(part.path() / "dev", target)) {
        return part.path().filename().string();
      }
    }
  }
  return std::nullopt;
}

bool IsFuse(const std::string& type) { return type == "fuse" || type == "fuseblk" || type.starts_with("fuse."); }

// A FUSE connection's number: its file system's device number in the kernel's
// own form (major << 20 | minor), as the server's /dev/fuse shows it in fdinfo.
uint64_t ConnectionNumber(dev_t device) { return (uint64_t{major(device)} << 20) | minor(device); }

// A process that has /dev/fuse open, and what it holds of the image.
struct FuseServer {
  std::string Pid;
  std::string Name;
  bool HoldsImage = false;
  bool WritesImage = false;
  std::vector<uint64_t> Connections;  // empty where the kernel does not show them
};

// The value of "NAME:\tVALUE" in an fdinfo file; empty when it has none.
std::string FdInfoField(const fs::path& fdinfo, const std::string& name) {
  std::ifstream in(fdinfo);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(name + ":")) {
      std::istringstream value(line.substr(name.size() + 1));
      std::string text;
      value >> text;
      return text;
    }
  }
  return {};
}

// The FUSE servers among the processes whose open files can be read.
std::vector<FuseServer> FuseServers(const std::string& procRoot, const struct stat& image) {
  std::vector<FuseServer> servers;
  std::error_code error;
  for (const fs::directory_entry& process : fs::directory_iterator(procRoot, error)) {
    FuseServer server{process.path().filename().string()};
    if (server.Pid.find_first_not_of("0123456789") != std::string::npos) continue;
    bool fuse = false;
    std::error_code unreadable;  // another user's process, or one that ended meanwhile
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
      const fs::path info = process.path() / "fdinfo" / fd.path().filename();
      std::error_code noLink;
      if (fs::read_symlink(fd.path(), noLink) == "/dev/fuse") {
        fuse = true;
        const std::string connection = FdInfoField(info, "fuse_connection");
        if (!connection.empty()) server.Connections.push_back(std::strtoull(connection.c_str(), nullptr, 10));
      } else if (SameFile(fd.path().string(), image)) {
        server.HoldsImage = true;
        const unsigned long flags = std::strtoul(FdInfoField(info, "flags").c_str(), nullptr, 8);
        server.WritesImage = server.WritesImage || (flags & O_ACCMODE) != O_RDONLY;
      }
    }
    if (!fuse) continue;
    server.Name = FirstLine(process.path() / "comm");
    servers.push_back(std::move(server));
  }
  return servers;
}

std::string Named(const FuseServer& server) { return server.Name + " (process " + server.Pid + ")"; }

// The FUSE file system with device number `target` lives in the image when its
// server holds the image open. Where no server shows which connection it serves
// (older kernels), any FUSE server that has the image open for writing may be it.
std::optional<std::string> FuseServerHoldingImage(const struct stat& image, dev_t target, const std::string& procRoot) {
  const std::vector<FuseServer> servers = FuseServers(procRoot, image);
  const uint64_t connection = ConnectionNumber(target);
  bool serverKnown = false;
  for (const FuseServer& server : servers) {
    if (std::find(server.Connections.begin(), server.Connections.end(), connection) == server.Connections.end()) {
      continue;
    }
    serverKnown = true;
    if (server.HoldsImage) return "its file system is served by " + Named(server) + ", which has the image being read open";
  }
  if (serverKnown) return std::nullopt;
  for (const FuseServer& server : servers) {
    if (server.WritesImage) {
      return "it lies on a FUSE file system, and the FUSE server " + Named(server) +
             " has the image being read open for writing";
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TargetOnImage(const std::string& imagePath, const std::string& targetFolder,
                                         const SystemTables& tables) {
  struct stat image {};
  if (::stat(imagePath.c_str(), &image) != 0) return std::nullopt;
  const std::optional<dev_t> target = DeviceOfFolder(targetFolder);
  if (!target) return std::nullopt;
  if (const std::optional<std::string> loop = LoopDeviceBackedByImage(image, *target, tables.SysRoot)) {
    return "it lies on /dev/" + *loop + ", which is backed by the image being read";
  }
  const std::optional<MountEntry> mount = MountOf(*target, tables.MountInfo);
  if (!mount) return std::nullopt;
  if (SameFile(mount->Source, image)) return "its file system is mounted from " + mount->Source + ", the image being read";
  if (IsFuse(mount->Type)) return FuseServerHoldingImage(image, *target, tables.ProcRoot);
  return std::nullopt;
}

}  // namespace cli
