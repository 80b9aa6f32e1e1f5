/*
 * Runs the fls command line tool on an image and turns its tab-separated output into a map from
 * path to entry. RunFls parses the output of one invocation. SleuthKitListing either makes a
 * single recursive call or walks the folders breadth first, one fls process per folder, passing
 * the inode of a listed folder back as the argument of a later call.
 */
#include "SleuthKitListing.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {

struct ListedLine {
  std::string Path;
  std::string Inode;
  OracleEntry Entry;
};

// The files and folders fls lists with `arguments`: lines of
// "r/r * 43533:<TAB>path<TAB>mtime<TAB>atime<TAB>ctime<TAB>crtime<TAB>size<TAB>uid<TAB>gid".
std::vector<ListedLine> RunFls(const std::string& arguments) {
  const std::string command = "fls " + arguments;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::vector<ListedLine> lines;
  std::vector<char> line(8192);
  while (fgets(line.data(), static_cast<int>(line.size()), pipe.get()) != nullptr) {
    std::string text(line.data());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::vector<std::string> fields;
    std::stringstream split(text);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    // The size is read from fields[6], so a line needs seven columns; the uid and gid may be
    // missing.
    if (fields.size() < 7) continue;
    const std::string& kind = fields[0];
    if (kind.rfind("r/r", 0) != 0 && kind.rfind("d/d", 0) != 0) continue;
    if (fields[1].find("(Volume Label Entry)") != std::string::npos) continue;
    ListedLine listed;
    listed.Path = fields[1];
    // For "r/r * 43533:" the text after the last space is "43533:", which becomes "43533" once the
    // colon is dropped.
    listed.Inode = kind.substr(kind.find_last_of(' ') + 1);
    listed.Inode.pop_back();  // the ':'
    listed.Entry.IsFolder = kind.rfind("d/d", 0) == 0;
    listed.Entry.Deleted = kind.find(" * ") != std::string::npos;
    listed.Entry.Size = std::stoull(fields[6]);
    lines.push_back(std::move(listed));
  }
  return lines;
}

}  // namespace

std::map<std::string, OracleEntry> SleuthKitListing(const std::string& imagePath, OrphanSearch orphans) {
  const std::string image = "'" + imagePath + "'";
  std::map<std::string, OracleEntry> entries;
  if (orphans == OrphanSearch::Include) {
    for (ListedLine& line : RunFls("-r -p -l " + image)) entries[line.Path] = line.Entry;
    return entries;
  }
  std::vector<std::pair<std::string, std::string>> folders{{"", ""}};  // path, inode ("" the root)
  // The list grows while it is walked, hence the index: an iterator would not survive
  // emplace_back.
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // A copy, not a reference, because emplace_back below may move the elements.
    const auto [folderPath, inode] = folders[i];
    for (ListedLine& line : RunFls("-l " + image + " " + inode)) {
      const std::string path = folderPath.empty() ? line.Path : folderPath + "/" + line.Path;
      if (line.Entry.IsFolder) folders.emplace_back(path, line.Inode);
      // If a path is listed twice, say as a live and a deleted file, the later line wins.
      entries[path] = line.Entry;
    }
  }
  return entries;
}

}  // namespace testsupport
