// One picture decoder's process, as the service keeps it: started suspended in the
// service's job object with no handle inherited, handed its channel (DecodeProtocol.h),
// then given one job at a time and watched while it works: its memory is read every
// 15 ms, and it is ended at the job's deadline, past the job's memory, or when the
// service says the job is no longer wanted.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "DecoderService.h"

namespace preview {

class DecoderProcess {
 public:
  // Starts a decoder of `program` in `jobObject` and waits (on the calling worker)
  // until it says it is ready, at most `milliseconds`. `wake` interrupts the waits
  // to ask `wanted`, which ends the start when it turns false. Null when no decoder
  // is ready; `noProgram` then tells whether the program itself could not be started.
  static std::unique_ptr<DecoderProcess> Start(const std::wstring& program, HANDLE jobObject, DWORD milliseconds,
                                               HANDLE wake, const std::function<bool()>& wanted, bool& noProgram);
  // Ends the process, if it has not ended.
  ~DecoderProcess();
  DecoderProcess(const DecoderProcess&) = delete;
  DecoderProcess& operator=(const DecoderProcess&) = delete;

  // Runs one job (its bytes given) and reads the answer as untrusted. While it runs,
  // `wake` interrupts the watch to ask `endNow`: true ends the decoder at once and the
  // job is stopped. A job past its deadline or memory ends the decoder too.
  DecodeResult Run(const DecodeJob& job, HANDLE wake, const std::function<bool()>& endNow);

  // Whether the process has ended (by itself, or ended by Run).
  bool Ended() const;
  DWORD Id() const { return id_; }
  // The decoder's private bytes now; 0 when they cannot be read.
  std::uint64_t PrivateBytes() const;

 private:
  DecoderProcess() = default;
  void End();

  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  HANDLE channelSection_ = nullptr;
  DecoderChannel* channel_ = nullptr;
  HANDLE work_ = nullptr;
  HANDLE done_ = nullptr;
};

// The job object decoders live in: the system ends them when the program's handle
// to it closes, however the program ends.
HANDLE MakeDecoderJobObject();

// Starts a process with `start`, which returns false and leaves the reason in
// GetLastError when the process could not be made. On a busy machine that fails now
// and then (no process slot or memory for a moment): tried again after a pause that
// `pause(milliseconds)` takes, which returns false when the start is no longer
// wanted. A program that is not there, or not a program, fails at once.
bool StartRetryingMomentaryFailures(const std::function<bool()>& start, const std::function<bool(DWORD)>& pause);

}  // namespace preview
