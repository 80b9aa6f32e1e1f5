/*
 * Runs DecoderProcess::Start on a detached thread and passes its result back through a Made block
 * guarded by a mutex. The thread stores the result first and sets the ended event last, so a
 * caller waits for that event before Take. Abandon may come at any moment: it lowers `wanted`,
 * which the starting thread polls, and sets the wake event passed to that start.
 */
#include "DecoderStart.h"

#include <atomic>
#include <mutex>
#include <system_error>
#include <thread>

#include "DecoderProcess.h"

namespace preview {

// What the start's thread hands over: written before the ended event is set.
struct DecoderStart::Made {
  std::atomic<bool> wanted{true};
  std::mutex mutex;
  std::unique_ptr<DecoderProcess> decoder;
  DecoderStartFailure failure = DecoderStartFailure::kNone;
};

// The ended event is manual-reset, so Ended() can be asked again and again without using it up.
DecoderStart::DecoderStart()
    : ended_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      since_(::GetTickCount64()),
      made_(std::make_shared<Made>()) {}

DecoderStart::~DecoderStart() {
  for (HANDLE handle : {ended_, wake_, jobObject_})
    if (handle != nullptr) ::CloseHandle(handle);
}

std::shared_ptr<DecoderStart> DecoderStart::Begin(const std::wstring& program, HANDLE jobObject, DWORD milliseconds) {
  std::shared_ptr<DecoderStart> start(new DecoderStart);
  if (jobObject != nullptr)
    ::DuplicateHandle(::GetCurrentProcess(), jobObject, ::GetCurrentProcess(), &start->jobObject_, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
  try {
    // The thread holds the start (its handles) until it ends.
    std::thread([start, program, milliseconds] {
      std::shared_ptr<Made> made = start->made_;
      DecoderStartFailure failure = DecoderStartFailure::kNone;
      std::unique_ptr<DecoderProcess> decoder = DecoderProcess::Start(
          program, start->jobObject_, milliseconds, start->wake_, [made] { return made->wanted.load(); }, failure);
      {
        std::lock_guard<std::mutex> lock(made->mutex);
        // Tested under the mutex Abandon holds: either Abandon finds the decoder stored here, or
        // this sees `wanted` lowered and the decoder dies with the thread's local.
        if (made->wanted) {
          made->decoder = std::move(decoder);
          made->failure = failure;
        } else {
          made->failure = DecoderStartFailure::kNotWanted;
        }
      }
      ::SetEvent(start->ended_);
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: a start that could not be made.
    start->made_->failure = DecoderStartFailure::kNoProgram;
    ::SetEvent(start->ended_);
  }
  return start;
}

// Moves the decoder out, so a second call gives null; called too early, it may give null with
// kNone.
std::unique_ptr<DecoderProcess> DecoderStart::Take(DecoderStartFailure& failure) {
  std::lock_guard<std::mutex> lock(made_->mutex);
  failure = made_->failure;
  return std::move(made_->decoder);
}

void DecoderStart::Abandon() {
  // Declared outside the locked block, so the decoder is destroyed after the mutex is released.
  std::unique_ptr<DecoderProcess> unwanted;
  {
    std::lock_guard<std::mutex> lock(made_->mutex);
    made_->wanted = false;
    unwanted = std::move(made_->decoder);
  }
  ::SetEvent(wake_);
}

}  // namespace preview
