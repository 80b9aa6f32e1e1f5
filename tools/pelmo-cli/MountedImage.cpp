#include "MountedImage.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace cli {
namespace {

namespace fs = std::filesystem;

// The image itself, as every chain of reasons ends.
constexpr char kTheImage[] = "the image being read";

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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
  // The folders an overlay is made of (upperdir, lowerdir, workdir): its files live there.
  std::vector<std::string> LayerFolders;
};

// The overlay folders named in a mount's options ("lowerdir=A:B,upperdir=C,...").
std::vector<std::string> LayerFoldersOf(const std::string& options) {
  std::vector<std::string> folders;
  std::istringstream items(options);
  std::string item;
  while (std::getline(items, item, ',')) {
    for (const char* key : {"upperdir=", "lowerdir=", "workdir="}) {
      if (!item.starts_with(key)) continue;
      std::istringstream paths(item.substr(std::string(key).size()));
      std::string path;
      while (std::getline(paths, path, ':')) {
        if (!path.empty()) folders.push_back(path);
      }
    }
  }
  return folders;
}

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
    std::string type, source, options;
    if (!(fields >> type >> source)) continue;
    fields >> options;
    found = MountEntry{Unescaped(type), Unescaped(source), LayerFoldersOf(Unescaped(options))};
  }
  return found;
}

bool IsFuse(const std::string& type) { return type == "fuse" || type == "fuseblk" || type.starts_with("fuse."); }

// A FUSE connection's number: its file system's device number in the kernel's
// own form (major << 20 | minor), as the server's /dev/fuse shows it in fdinfo.
uint64_t ConnectionNumber(dev_t device) { return (uint64_t{major(device)} << 20) | minor(device); }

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

// A file a FUSE server holds open: only files, folders and block devices can
// carry a file system's bytes.
struct OpenFile {
  std::string Name;  // where its link points
  struct stat Info {};
  bool ForWriting = false;
};

// A process that has /dev/fuse open, and what else it holds open.
struct FuseServer {
  std::string Pid;
  std::string Name;
  std::vector<uint64_t> Connections;  // empty where the kernel does not show them
  std::vector<OpenFile> Files;
};

// The FUSE servers among the processes whose open files can be read.
std::vector<FuseServer> FuseServers(const std::string& procRoot) {
  std::vector<FuseServer> servers;
  std::error_code error;
  for (const fs::directory_entry& process : fs::directory_iterator(procRoot, error)) {
    FuseServer server;
    server.Pid = process.path().filename().string();
    if (server.Pid.find_first_not_of("0123456789") != std::string::npos) continue;
    bool fuse = false;
    std::error_code unreadable;  // another user's process, or one that ended meanwhile
    for (const fs::directory_entry& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
      const fs::path info = process.path() / "fdinfo" / fd.path().filename();
      std::error_code noLink;
      const fs::path target = fs::read_symlink(fd.path(), noLink);
      if (target == "/dev/fuse") {
        fuse = true;
        const std::string connection = FdInfoField(info, "fuse_connection");
        if (!connection.empty()) server.Connections.push_back(std::strtoull(connection.c_str(), nullptr, 10));
        continue;
      }
      // The link's own target, even when its name no longer resolves (deleted, or in another mount namespace).
      OpenFile file;
      file.Name = target.string();
      if (::stat(fd.path().c_str(), &file.Info) != 0) continue;
      if (!S_ISREG(file.Info.st_mode) && !S_ISDIR(file.Info.st_mode) && !S_ISBLK(file.Info.st_mode)) continue;
      const unsigned long flags = std::strtoul(FdInfoField(info, "flags").c_str(), nullptr, 8);
      file.ForWriting = (flags & O_ACCMODE) != O_RDONLY;
      server.Files.push_back(std::move(file));
    }
    if (!fuse) continue;
    server.Name = FirstLine(process.path() / "comm");
    servers.push_back(std::move(server));
  }
  return servers;
}

std::string Named(const FuseServer& server) { return server.Name + " (process " + server.Pid + ")"; }

// "has the image being read open", or "has open X, which ..." where X leads to it.
std::string HasOpen(const std::string& what, const char* how = "") {
  if (what == kTheImage) return std::string("has ") + kTheImage + " open" + how;
  return std::string("has open") + how + " " + what;
}

// Follows every road by which a file, a block device or a file system can take
// its bytes from the image: a loop device's backing file (itself perhaps a file
// on a file system on another loop device, or a device), a partition of such a
// device or a device built on it (device mapper, RAID), a mount whose source is
// the image, an overlay whose folders lie on it, a FUSE file system whose server
// holds open anything that reads it. Each answer is a phrase naming the road, to
// the image itself. Every device and file system is weighed once; one met again
// on its own road (a loop through the mounts) adds nothing.
class ImageRoads {
 public:
  ImageRoads(const struct stat& image, const SystemTables& tables) : image_(image), tables_(tables) {}

  // The file system with device number `device`: the road from it to the image.
  std::optional<std::string> OfFileSystem(dev_t device) {
    if (const auto known = fileSystems_.find(device); known != fileSystems_.end()) return known->second;
    fileSystems_[device] = std::nullopt;  // while it is weighed, a road back to it leads nowhere new
    const std::optional<std::string> road = FileSystemRoad(device);
    fileSystems_[device] = road;
    return road;
  }

 private:
  std::optional<std::string> FileSystemRoad(dev_t device) {
    if (const std::optional<std::string> block = OfBlockDevice(device)) return block;
    const std::optional<MountEntry> mount = MountOf(device, tables_.MountInfo);
    if (!mount) return std::nullopt;
    if (mount->Source.starts_with("/")) {
      struct stat source {};
      if (::stat(mount->Source.c_str(), &source) == 0) {
        if (SameInode(source, image_)) return "a file system mounted from " + mount->Source + ", " + kTheImage;
        if (const std::optional<std::string> road = OfFile(mount->Source, source)) {
          return "a file system mounted from " + *road;
        }
      }
    }
    for (const std::string& folder : mount->LayerFolders) {
      struct stat layer {};
      if (::stat(folder.c_str(), &layer) != 0) continue;
      if (const std::optional<std::string> road = OfFile(folder, layer)) return "an overlay of " + *road;
    }
    if (IsFuse(mount->Type)) return OfFuseFileSystem(device);
    return std::nullopt;
  }

  // Its server is told by the connection number its /dev/fuse shows. Where no
  // server shows which connection it serves (older kernels), any FUSE server
  // that has open for writing something that reads the image may be it.
  std::optional<std::string> OfFuseFileSystem(dev_t device) {
    if (!servers_) servers_ = FuseServers(tables_.ProcRoot);
    const uint64_t connection = ConnectionNumber(device);
    bool serverKnown = false;
    for (const FuseServer& server : *servers_) {
      if (std::find(server.Connections.begin(), server.Connections.end(), connection) == server.Connections.end()) {
        continue;
      }
      serverKnown = true;
      for (const OpenFile& file : server.Files) {
        if (const std::optional<std::string> road = OfFile(file.Name, file.Info)) {
          return "a file system served by " + Named(server) + ", which " + HasOpen(*road);
        }
      }
    }
    if (serverKnown) return std::nullopt;
    for (const FuseServer& server : *servers_) {
      for (const OpenFile& file : server.Files) {
        if (!file.ForWriting) continue;
        if (const std::optional<std::string> road = OfFile(file.Name, file.Info)) {
          return "a FUSE file system, and the FUSE server " + Named(server) + " " + HasOpen(*road, " for writing");
        }
      }
    }
    return std::nullopt;
  }

  // A file, folder or device named `name`: the image, a device that reads it, or
  // something on a file system that does.
  std::optional<std::string> OfFile(const std::string& name, const struct stat& info) {
    if (SameInode(info, image_)) return kTheImage;
    if (S_ISBLK(info.st_mode)) return OfBlockDevice(info.st_rdev);
    if (const std::optional<std::string> road = OfFileSystem(info.st_dev)) return name + ", which lies on " + *road;
    return std::nullopt;
  }

  std::optional<std::string> OfBlockDevice(dev_t device) {
    if (const auto known = blockDevices_.find(device); known != blockDevices_.end()) return known->second;
    blockDevices_[device] = std::nullopt;
    std::optional<std::string> road;
    if (const std::optional<fs::path> folder = BlockDeviceFolder(device)) road = BlockDeviceRoad(*folder, device);
    blockDevices_[device] = road;
    return road;
  }

  // The sysfs folder of the block device with that number: a disk's under
  // block/, a partition's inside its disk's.
  std::optional<fs::path> BlockDeviceFolder(dev_t device) const {
    std::error_code error;
    for (const fs::directory_entry& block : fs::directory_iterator(fs::path(tables_.SysRoot) / "block", error)) {
      if (DeviceNumberIs(block.path() / "dev", device)) return block.path();
      const std::string name = block.path().filename().string();
      std::error_code unreadable;
      for (const fs::directory_entry& part : fs::directory_iterator(block.path(), unreadable)) {
        if (part.path().filename().string().starts_with(name) && DeviceNumberIs(part.path() / "dev", device)) {
          return part.path();
        }
      }
    }
    return std::nullopt;
  }

  std::optional<std::string> BlockDeviceRoad(const fs::path& folder, dev_t device) {
    const std::string name = "/dev/" + folder.filename().string();
    // A partition (its folder inside its disk's) takes its bytes from its disk.
    const fs::path disk = folder.parent_path();
    if (disk.parent_path() == fs::path(tables_.SysRoot) / "block") {
      if (const std::optional<dev_t> parent = ParseDeviceNumber(FirstLine(disk / "dev"))) {
        if (const std::optional<std::string> road = OfBlockDevice(*parent)) return name + ", a partition of " + *road;
      }
    }
    const std::string backing = FirstLine(folder / "loop" / "backing_file");
    if (!backing.empty()) {
      if (const std::optional<std::string> road = OfLoopBacking(name, device, backing)) {
        return name + ", which is backed by " + *road;
      }
      struct stat info {};
      if (::stat(backing.c_str(), &info) == 0) {
        if (const std::optional<std::string> road = OfFile(backing, info)) return name + ", which is backed by " + *road;
      }
    }
    // Device mapper and RAID devices read the devices they are built on.
    std::error_code error;
    for (const fs::directory_entry& lower : fs::directory_iterator(folder / "slaves", error)) {
      if (const std::optional<dev_t> number = ParseDeviceNumber(FirstLine(lower.path() / "dev"))) {
        if (const std::optional<std::string> road = OfBlockDevice(*number)) return name + ", which is built on " + *road;
      }
    }
    return std::nullopt;
  }

  // The loop device's backing file as the kernel holds it (its device and
  // inode), which no name can hide: sysfs names it by the path it was opened
  // with, which another mount namespace, or an unlinked name ("(deleted)"),
  // leaves pointing elsewhere or nowhere. Only the device node of that number
  // is asked.
  std::optional<std::string> OfLoopBacking(const std::string& name, dev_t device, const std::string& backing) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat node {};
    loop_info64 info{};
    const bool known = ::fstat(fd, &node) == 0 && S_ISBLK(node.st_mode) && node.st_rdev == device &&
                       ::ioctl(fd, LOOP_GET_STATUS64, &info) == 0;
    ::close(fd);
    if (!known) return std::nullopt;
    if (info.lo_device == image_.st_dev && info.lo_inode == image_.st_ino) return kTheImage;
    if (info.lo_rdevice != 0) return OfBlockDevice(static_cast<dev_t>(info.lo_rdevice));
    if (const std::optional<std::string> road = OfFileSystem(static_cast<dev_t>(info.lo_device))) {
      return backing + ", which lies on " + *road;
    }
    return std::nullopt;
  }

  const struct stat image_;
  const SystemTables tables_;
  std::map<dev_t, std::optional<std::string>> fileSystems_;
  std::map<dev_t, std::optional<std::string>> blockDevices_;
  std::optional<std::vector<FuseServer>> servers_;  // read when a FUSE file system is first weighed
};

}  // namespace

std::optional<std::string> TargetOnImage(const std::string& imagePath, const std::string& targetFolder,
                                         const SystemTables& tables) {
  struct stat image {};
  if (::stat(imagePath.c_str(), &image) != 0) return std::nullopt;
  const std::optional<dev_t> target = DeviceOfFolder(targetFolder);
  if (!target) return std::nullopt;
  ImageRoads roads(image, tables);
  if (const std::optional<std::string> road = roads.OfFileSystem(*target)) return "it lies on " + *road;
  return std::nullopt;
}

}  // namespace cli
