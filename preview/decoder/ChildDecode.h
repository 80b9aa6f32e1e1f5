// One picture decoded by a decoder of its own, started for it and ended with it:
// the road of a page's pictures, whose loader threads each wait for one. The
// caller's thread waits; the decoder is ended at the deadline, past its memory, or
// as soon as the stop event or flag is set.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <span>

#include "DecoderService.h"

namespace preview {

using ChildDecodeLimits = DecodeLimits;
using ChildDecodeResult = DecodeResult;

// `stopEvent` and `stopFlag` may be null.
ChildDecodeResult DecodeInChild(DecodeMode mode, int imageType, std::span<const std::uint8_t> bytes,
                                const ChildDecodeLimits& limits, HANDLE stopEvent,
                                const std::atomic<bool>* stopFlag = nullptr);

}  // namespace preview
