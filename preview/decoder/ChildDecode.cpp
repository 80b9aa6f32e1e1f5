/*
 * Decodes one picture in a process started for this call alone, which the decoder's destructor
 * ends on return; a stop asked for beforehand starts none.
 */
#include "ChildDecode.h"

#include <memory>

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
  // Preset so that both early returns below report a stop; a failed start clears it.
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
  // Setting the flag wakes no wait, so Start polls the lambda between short waits. Declared after
  // jobObject, the decoder is destroyed before the job's handle closes.
  std::unique_ptr<DecoderProcess> decoder =
      DecoderProcess::Start(PictureDecoderPath(), jobObject.get(), DecoderService::kStartMilliseconds, stopEvent,
                            [&] { return !stopAsked(); }, noProgram);
  if (decoder == nullptr) {
    // Null comes back for a stop as well as a failure; asking again tells them apart.
    if (stopAsked()) return result;
    result.stopped = false;
    result.noDecoder = true;
    result.failure = DecodeFailure::kNoDecoder;
    return result;
  }
  return decoder->Run(job, stopEvent, stopAsked);
}

}  // namespace preview
