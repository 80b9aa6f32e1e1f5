// One picture file decoded for a window without holding it: a thread of its own
// reads the file and waits for the decoder's process (ChildDecode.h), then posts
// the window a message; the window takes the result on its own thread. A window
// that goes first abandons the job: the decoder is ended at once, the thread ends
// by itself and posts nothing.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "ChildDecode.h"

namespace preview {

class PictureDecodeJob {
 public:
  // The file's first bytes read for a decode, at most: no preview copy is larger.
  static constexpr std::uint64_t kLargestFile = 64ull * 1024 * 1024;

  static std::shared_ptr<PictureDecodeJob> Start(std::wstring path, int imageType, ChildDecodeLimits limits,
                                                 HWND window, UINT message);
  ~PictureDecodeJob();
  PictureDecodeJob(const PictureDecodeJob&) = delete;
  PictureDecodeJob& operator=(const PictureDecodeJob&) = delete;

  // Ends the decoder now; nothing is posted after this returns.
  void Abandon();
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // The result, once the message came (or Finished holds).
  ChildDecodeResult TakeResult();

 private:
  PictureDecodeJob(HWND window, UINT message);
  void Run(const std::wstring& path, int imageType, const ChildDecodeLimits& limits);

  const HWND window_;
  const UINT message_;
  HANDLE stop_;
  std::mutex mutex_;
  bool abandoned_ = false;
  ChildDecodeResult result_;
  std::atomic<bool> finished_{false};
};

}  // namespace preview
