#pragma once
// The copy loop's buffer, kept from file to file of a save. Its bytes are never
// cleared: the loop hands a file only bytes it read or zeroed, and memory left
// untouched costs nothing, so a save of small files touches a few pages of it,
// not the whole megabyte.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class CopyBuffer {
 public:
  uint8_t* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }
  // Grows to at least `bytes`; what it held is not kept.
  void Reserve(std::size_t bytes) {
    if (size_ >= bytes) return;
    bytes_ = std::make_unique_for_overwrite<uint8_t[]>(bytes);
    size_ = bytes;
  }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace engine
