// Pixels in the section a picture decoder wrote them into: top-down rows of blue,
// green, red, unused. The section goes with the last owner.
#pragma once

#include <windows.h>

#include <cstdint>

#include "DecodeProtocol.h"

namespace preview {

// The format of such pixels, `width` x `height`, for the system's drawing calls.
inline BITMAPINFO TopDownPixelsFormat(int width, int height) {
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = width;
  format.bmiHeader.biHeight = -height;  // top-down rows
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  return format;
}

class SharedPixels {
 public:
  SharedPixels() = default;
  SharedPixels(HANDLE section, void* view, std::uint32_t width, std::uint32_t height)
      : section_(section), view_(view), width_(width), height_(height) {}
  ~SharedPixels() { Reset(); }
  SharedPixels(SharedPixels&& other) noexcept { *this = static_cast<SharedPixels&&>(other); }
  SharedPixels& operator=(SharedPixels&& other) noexcept;
  SharedPixels(const SharedPixels&) = delete;
  SharedPixels& operator=(const SharedPixels&) = delete;

  const std::uint32_t* Data() const {
    return view_ != nullptr ? reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(view_) +
                                                                     kDecodePixelsAt)
                            : nullptr;
  }
  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  bool Empty() const { return view_ == nullptr; }
  void Reset();

 private:
  HANDLE section_ = nullptr;
  void* view_ = nullptr;
  std::uint32_t width_ = 0, height_ = 0;
};

}  // namespace preview
