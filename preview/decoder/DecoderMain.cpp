// PelmoPictureDecoder.exe: decodes pictures for the program that started it, one
// job at a time, for as long as the program keeps it (DecodeProtocol.h). It shows
// no window and inherits nothing; its channel is posted to its main thread, and it
// ends with the program: the program's job object ends it, and it watches the
// program itself from its first step.
#include <windows.h>

#include "DecoderServing.h"

namespace {

#ifdef PELMO_DECODER_CAN_FALL_ALWAYS
// The test build's broken decoder: with PELMO_DECODER_FALLS_ALWAYS set in the
// program's environment, every decoder it starts falls over every picture, a sound
// one too, as a decoder whose own code is broken does.
bool FallsAlways() { return ::GetEnvironmentVariableW(L"PELMO_DECODER_FALLS_ALWAYS", nullptr, 0) > 0; }

preview::DecodedPicture Fall(const preview::DecodeRequest&, std::span<const std::uint8_t>,
                             const std::shared_ptr<preview::PreviewBudget>&) {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return {};
}
#else
bool FallsAlways() { return false; }
preview::DecodedPicture Fall(const preview::DecodeRequest& request, std::span<const std::uint8_t> bytes,
                             const std::shared_ptr<preview::PreviewBudget>& budget) {
  return preview::DecodeRequested(request, bytes, budget);
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  const int result = preview::ServeProgram(FallsAlways() ? Fall : preview::DecodeRequested);
  // Ended here, without the teardown of the libraries a hostile picture went through.
  ::ExitProcess(static_cast<UINT>(result));
}
