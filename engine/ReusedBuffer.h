#pragma once
// A buffer kept from read to read (the copy loop's from file to file, a walk's
// over the MFT from piece to piece). Its bytes are never cleared: its users hand
// on only bytes they read or zeroed, and memory left untouched costs nothing,
// so a save of small files touches a few pages of it, not the whole megabyte,
// and a buffer is not written twice (once with zeros) before it is first read.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine {

class ReusedBuffer {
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
