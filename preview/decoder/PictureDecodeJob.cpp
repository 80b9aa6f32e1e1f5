/*
 * Runs one decode on a detached thread: Start launches Run, which stores the result and posts the
 * message, and TakeResult moves the result out. The mutex guards the result and the abandoned
 * flag.
 */
#include "PictureDecodeJob.h"

#include <thread>
#include <vector>

#include "ReaderFile.h"

namespace preview {

// The event is manual-reset: once Abandon sets it, it stays set, so a wait begun later still sees
// it.
PictureDecodeJob::PictureDecodeJob(HWND window, UINT message)
    : window_(window), message_(message), stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

PictureDecodeJob::~PictureDecodeJob() {
  // Reached only when the thread has dropped its reference too, so the handle outlives the decode
  // that uses it.
  if (stop_ != nullptr) ::CloseHandle(stop_);
}

std::shared_ptr<PictureDecodeJob> PictureDecodeJob::Start(std::wstring path, int imageType, ChildDecodeLimits limits,
                                                          HWND window, UINT message) {
  std::shared_ptr<PictureDecodeJob> job(new PictureDecodeJob(window, message));
  // The thread keeps the job alive for as long as it runs; nobody waits for it.
  std::thread([job, path = std::move(path), imageType, limits] { job->Run(path, imageType, limits); }).detach();
  return job;
}

void PictureDecodeJob::Run(const std::wstring& path, int imageType, const ChildDecodeLimits& limits) {
  ChildDecodeResult result;
  std::vector<std::uint8_t> bytes;
  if (!ReadFileBytes(std::filesystem::path(path), kLargestFile, bytes))
    result.failure = DecodeFailure::kDamaged;
  else
    result = DecodeInChild(DecodeMode::kImage, imageType, bytes, limits, stop_);
  // Storing and posting share one hold of the lock: Abandon either comes first and stops the
  // message, or waits until it is posted.
  std::lock_guard<std::mutex> lock(mutex_);
  result_ = std::move(result);
  finished_.store(true, std::memory_order_release);
  if (!abandoned_) ::PostMessageW(window_, message_, 0, 0);
}

void PictureDecodeJob::Abandon() {
  std::lock_guard<std::mutex> lock(mutex_);
  abandoned_ = true;
  ::SetEvent(stop_);
  // What was handed back already goes now, not with the thread.
  result_.pixels.Reset();
}

ChildDecodeResult PictureDecodeJob::TakeResult() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::move(result_);
}

}  // namespace preview
