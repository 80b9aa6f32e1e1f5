#include "ChildDecode.h"

namespace preview {

ChildDecodeResult DecodeInChild(DecodeMode mode, int imageType, std::span<const std::uint8_t> bytes,
                                const ChildDecodeLimits& limits, HANDLE stopEvent,
                                const std::atomic<bool>* stopFlag) {
  DecodeJob job;
  job.mode = mode;
  job.imageType = imageType;
  job.bytes.assign(bytes.begin(), bytes.end());
  job.limits = limits;
  // A service of its own, whose decoder ends with it.
  DecoderService decoder;
  return decoder.Decode(std::move(job), stopEvent, stopFlag);
}

}  // namespace preview
