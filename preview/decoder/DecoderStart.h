// A decoder's start on a thread of its own, so that no start holds up another: a
// decoder held as it starts (a stop signal, a debugger) or slow to be made would
// otherwise keep every other decoder from being made until its start gives up, and
// the picture clicked meanwhile waits past its deadline. The start holds its own
// handle to the decoders' job object and all it needs, so that it may end after the
// service that began it; a decoder it makes that nobody takes is ended.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "DecoderService.h"

namespace preview {

class DecoderProcess;

class DecoderStart {
 public:
  // Begins the start of a decoder of `program` in `jobObject`, at most `milliseconds`
  // (DecoderProcess::Start).
  static std::shared_ptr<DecoderStart> Begin(const std::wstring& program, HANDLE jobObject, DWORD milliseconds);
  ~DecoderStart();
  DecoderStart(const DecoderStart&) = delete;
  DecoderStart& operator=(const DecoderStart&) = delete;

  // Set once the start has ended, with a decoder ready or none.
  HANDLE EndedEvent() const { return ended_; }
  bool Ended() const { return ::WaitForSingleObject(ended_, 0) == WAIT_OBJECT_0; }
  // Once it has ended: the decoder ready, or null and why none.
  std::unique_ptr<DecoderProcess> Take(DecoderStartFailure& failure);
  // No longer wanted: cut short at its next look, its decoder ended.
  void Abandon();
  // When it began.
  ULONGLONG Since() const { return since_; }

 private:
  DecoderStart();
  struct Made;
  HANDLE ended_ = nullptr;
  HANDLE wake_ = nullptr;
  HANDLE jobObject_ = nullptr;
  ULONGLONG since_ = 0;
  std::shared_ptr<Made> made_;
};

}  // namespace preview
