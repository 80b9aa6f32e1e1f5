// The program's side of the picture decoder's process: the bytes of one picture go
// to a PelmoPictureDecoder.exe started for it (beside the program), which hands
// back 32-bit pixels in a shared section. The caller's thread waits, and watches:
// the decoder is ended at its deadline, as soon as its private bytes (measured
// while it runs, not foreseen) pass its limit, or at once when the stop event is
// set. Called on worker threads only: it waits as long as the decoder runs.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "DecodeProtocol.h"

namespace preview {

struct ChildDecodeLimits {
  std::uint64_t mostPixelBytes = 0;   // the pixels handed back
  std::uint64_t mostMemoryBytes = 0;  // the decoder's private bytes, measured
  std::uint32_t milliseconds = 0;     // the deadline, from the start of the process
};

// Pixels in the section the decoder wrote them into: top-down rows of blue, green,
// red, unused. The section goes with the last owner.
class SharedPixels {
 public:
  SharedPixels() = default;
  SharedPixels(HANDLE section, void* view, std::uint32_t width, std::uint32_t height)
      : section_(section), view_(view), width_(width), height_(height) {}
  ~SharedPixels() { Reset(); }
  SharedPixels(SharedPixels&& other) noexcept { *this = std::move(other); }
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

struct ChildDecodeResult {
  DecodeFailure failure = DecodeFailure::kDamaged;
  bool stopped = false;        // the stop event ended it: nobody wants the picture
  bool noDecoder = false;      // the decoder's program could not be started
  bool leftOut = false;        // every n-th pixel kept
  std::uint64_t mostPrivateBytes = 0;  // the decoder's private bytes at the last look
  SharedPixels pixels;
};

// Starts the decoder with `start`, which returns false and leaves the reason in
// GetLastError when the process could not be made. On a busy machine that fails now
// and then (no process slot or memory for a moment): tried again after a pause that
// `pause(milliseconds)` takes, which returns false when the decode is no longer
// wanted. A decoder that is not there, or not a program, fails at once.
bool StartRetryingMomentaryFailures(const std::function<bool()>& start, const std::function<bool(DWORD)>& pause);

// The folder's PelmoPictureDecoder.exe of the module that runs (the program, or a
// test beside which it was copied).
std::wstring PictureDecoderPath();

// `stopEvent` (may be null) ends the decoder the moment it is set; `stopFlag` (may
// be null) at the next look at its memory, some 15 ms later.
ChildDecodeResult DecodeInChild(DecodeMode mode, int imageType, std::span<const std::uint8_t> bytes,
                                const ChildDecodeLimits& limits, HANDLE stopEvent,
                                const std::atomic<bool>* stopFlag = nullptr);

}  // namespace preview
