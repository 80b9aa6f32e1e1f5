// The life of a picture decoder's process (DecodeProtocol.h): it takes its channel
// from the program that started it, then serves one job at a time until that
// program is gone. What it does with a job's bytes is handed in, so that the
// service's tests can run a decoder that serves exactly as this one does.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "DecodeProtocol.h"
#include "PictureBytesDecoder.h"
#include "PreviewBudget.h"

namespace preview {

// Decodes one request's bytes within the budget.
using RequestDecode = std::function<DecodedPicture(const DecodeRequest& request, std::span<const std::uint8_t> bytes,
                                                   const std::shared_ptr<PreviewBudget>& budget)>;

// What the decoder does with a request: the picture of its mode (DecodeMode).
DecodedPicture DecodeRequested(const DecodeRequest& request, std::span<const std::uint8_t> bytes,
                               const std::shared_ptr<PreviewBudget>& budget);

// Serves the program named on the command line ("--serve" and its process id)
// with `decode`; the process's exit code when it stops serving (2: it was not
// started by a program, or its channel could not be taken). A fall over a picture
// ends the process at once with an error status (IsDecoderFall).
int ServeProgram(const RequestDecode& decode);

}  // namespace preview
