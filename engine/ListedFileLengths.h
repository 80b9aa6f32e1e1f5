#pragma once
// What a save folder's own listing says of a file. An output file system
// (OutputFileSystem.h) that can read its folders afresh implements this beside
// it: a file system may still answer a lookup of a name it has dropped (fusefat
// does, for a file whose rename it refused), so a save says a file is kept only
// once the folder lists it.

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class ListedFileLengths {
 public:
  virtual ~ListedFileLengths() = default;
  // The length of the file at `path` as its folder lists it, the folder read
  // afresh; none when the folder lists no file of that name.
  virtual std::optional<uint64_t> ListedFileLength(const std::u16string& path) = 0;
};

}  // namespace engine
