// One picture decoder's process, as the service keeps it: started in the service's
// job object with no handle inherited, handed its channel (DecodeProtocol.h), then
// given one job at a time and looked at while it works: its memory is read at each
// look, and it is ended at the job's deadline or past the job's memory.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DecoderService.h"

namespace preview {

class DecoderProcess {
 public:
  // Starts a decoder of `program` in `jobObject` and waits (on the calling worker)
  // until it says it is ready, at most `milliseconds`. `wake` interrupts the waits
  // to ask `wanted`, which ends the start when it turns false; it is asked every
  // 15 ms besides. Null when no decoder is ready; `failure` then tells why.
  static std::unique_ptr<DecoderProcess> Start(const std::wstring& program, HANDLE jobObject, DWORD milliseconds,
                                               HANDLE wake, const std::function<bool()>& wanted,
                                               DecoderStartFailure& failure);
  // Ends the process, if it has not ended.
  ~DecoderProcess();
  DecoderProcess(const DecoderProcess&) = delete;
  DecoderProcess& operator=(const DecoderProcess&) = delete;

  // How long a decoder may take to take its job, or to answer a ping: a decoder
  // alive and idle wakes within milliseconds, also beside a busy processor.
  static constexpr DWORD kTakeMilliseconds = 300;
  // How often a decoder kept ready is asked whether it is there, and how long its
  // answer may take (no job waits on it).
  static constexpr DWORD kPingMilliseconds = 1000;
  static constexpr DWORD kPingAnswerMilliseconds = 1000;

  // Hands the job (its bytes given) to the decoder, for at most `milliseconds`
  // (less than the job's own deadline where the job has less left); the result at
  // once when it could not be handed over (the decoder holds more than the job
  // may: then ended too).
  std::optional<DecodeResult> Begin(const DecodeJob& job, std::uint32_t milliseconds);
  // Looks at the decoder working on its job: the result once the job has ended
  // (answered, read as untrusted; or the decoder fell, did not take the job in
  // time, or went past the job's deadline or memory, and is ended). None while it
  // works on.
  std::optional<DecodeResult> Look();
  // Asks a decoder kept ready, once a while, whether it is there: false once it has
  // not answered in time (it lives but does nothing, held), or has ended.
  bool Ping();
  // The job is no longer wanted: the decoder is ended, its answer dropped.
  void Stop();
  // Set once the decoder has answered (manual reset), and the process: what a look
  // is waited for with.
  HANDLE Answered() const { return done_; }
  HANDLE Process() const { return process_; }

  // Whether the process has ended, by itself or ended here (even while the system
  // still takes it down).
  bool Ended() const;
  DWORD Id() const { return id_; }
  // Whether it has been handed no job yet: a decoder started for the next job alone.
  bool Fresh() const { return jobsBegun_ == 0; }
  // The decoder's private bytes now; 0 when they cannot be read.
  std::uint64_t PrivateBytes() const;

 private:
  DecoderProcess() = default;
  void End();
  DecodeResult TakeAnswer();
  // Whether the process, ended, fell by itself: its exit status tells (IsDecoderFall).
  bool Fell() const;

  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  bool ended_ = false;
  HANDLE channelSection_ = nullptr;
  DecoderChannel* channel_ = nullptr;
  HANDLE work_ = nullptr;
  HANDLE done_ = nullptr;
  HANDLE taken_ = nullptr;
  HANDLE ping_ = nullptr;
  ULONGLONG pingSentAt_ = 0;   // 0: no ping unanswered
  ULONGLONG answeredAt_ = 0;   // when it last answered one
  bool jobTaken_ = false;      // the job of the moment was taken
  // The job of the moment.
  HANDLE answer_ = nullptr;
  DecodeLimits limits_;
  ULONGLONG started_ = 0;
  std::uint64_t mostPrivateBytes_ = 0;
  std::uint64_t jobsBegun_ = 0;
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
