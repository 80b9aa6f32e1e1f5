// Pixels in the section a picture decoder wrote them into: top-down rows of blue,
// green, red, unused. The section goes with the last owner.
#pragma once

#include <windows.h>

#include <cstdint>

#include "DecodeProtocol.h"
#include "PixelBytes.h"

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
  // `room`: the bytes the view holds from kDecodePixelsAt on.
  SharedPixels(HANDLE section, void* view, std::uint64_t room, std::uint32_t width, std::uint32_t height)
      : section_(section), view_(view), room_(room), width_(width), height_(height) {}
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
  // The bytes of its pixels, none when its size does not lie within its view.
  std::optional<std::uint64_t> Bytes() const { return PixelBytesWithin(width_, height_, room_); }
  bool Empty() const { return view_ == nullptr; }
  void Reset();

 private:
  HANDLE section_ = nullptr;
  void* view_ = nullptr;
  std::uint64_t room_ = 0;
  std::uint32_t width_ = 0, height_ = 0;
};

}  // namespace preview
