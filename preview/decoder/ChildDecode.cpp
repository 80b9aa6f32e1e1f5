#include "ChildDecode.h"

#include <memory>
#include <optional>

#include "DecoderProcess.h"

namespace preview {

ChildDecodeResult DecodeInChild(DecodeMode mode, int imageType, std::span<const std::uint8_t> bytes,
                                const ChildDecodeLimits& limits, HANDLE stopEvent,
                                const std::atomic<bool>* stopFlag) {
  const auto stopAsked = [&] {
    return (stopEvent != nullptr && ::WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) ||
           (stopFlag != nullptr && stopFlag->load(std::memory_order_acquire));
  };
  ChildDecodeResult result;
  result.stopped = true;
  if (stopAsked()) return result;
  DecodeJob job;
  job.mode = mode;
  job.imageType = imageType;
  job.bytes.assign(bytes.begin(), bytes.end());
  job.limits = limits;
  // A job object of its own: the decoder ends with it, or with the program.
  const std::unique_ptr<void, decltype(&::CloseHandle)> jobObject(MakeDecoderJobObject(), &::CloseHandle);
  bool noProgram = false;
  std::unique_ptr<DecoderProcess> decoder =
      DecoderProcess::Start(PictureDecoderPath(), jobObject.get(), DecoderService::kStartMilliseconds, stopEvent,
                            [&] { return !stopAsked(); }, noProgram);
  if (decoder == nullptr) {
    if (stopAsked()) return result;
    result.stopped = false;
    result.noDecoder = true;
    result.failure = DecodeFailure::kNoDecoder;
    return result;
  }
  if (std::optional<DecodeResult> refused = decoder->Begin(job)) return std::move(*refused);
  // Looked at every 15 ms, and at once when it answers, falls or is no longer wanted.
  const HANDLE waits[3] = {decoder->Answered(), decoder->Process(), stopEvent};
  for (;;) {
    ::WaitForMultipleObjects(stopEvent != nullptr ? 3 : 2, waits, FALSE, 15);
    if (stopAsked()) {
      decoder->Stop();
      return result;
    }
    if (std::optional<DecodeResult> ended = decoder->Look()) return std::move(*ended);
  }
}

}  // namespace preview
