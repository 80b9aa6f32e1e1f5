// A stand-in for PelmoPictureDecoder.exe in the service's tests: the decoder
// itself, serving as it serves, except that it falls over pictures marked for it
// the way a decoder falls over a picture that breaks it. A picture whose bytes
// begin "FALL" makes it write through a null pointer, "ABRT" abort, and "LATE"
// write through a null pointer only in a decoder that served a job before (what
// an earlier picture may leave broken in a decoder), else decode the picture that
// follows the mark; anything else is decoded.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "DecoderServing.h"

namespace {

bool Marked(std::span<const std::uint8_t> bytes, const char* mark) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), mark, 4) == 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  bool servedBefore = false;
  const int result = preview::ServeProgram([&](const preview::DecodeRequest& request, std::span<const std::uint8_t> bytes,
                                               const std::shared_ptr<preview::PreviewBudget>& budget) {
    if (Marked(bytes, "FALL") || (Marked(bytes, "LATE") && servedBefore)) {
      volatile int* nowhere = nullptr;
      *nowhere = 1;
    }
    if (Marked(bytes, "ABRT")) std::abort();
    servedBefore = true;
    return preview::DecodeRequested(request, Marked(bytes, "LATE") ? bytes.subspan(4) : bytes, budget);
  });
  ::ExitProcess(static_cast<UINT>(result));
}
