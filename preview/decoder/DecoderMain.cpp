// PelmoPictureDecoder.exe: decodes pictures for the program that started it, one
// job at a time, for as long as the program keeps it (DecodeProtocol.h). It shows
// no window and inherits nothing; its channel is posted to its main thread, and it
// ends with the program: the program's job object ends it, and it watches the
// program itself from its first step.
#include <windows.h>

#include <cwchar>

#include "DecoderServing.h"

namespace {

#ifdef PELMO_DECODER_CAN_FALL_ALWAYS
// The test build's broken decoders, told by the program's environment, which every
// decoder it starts inherits: PELMO_DECODER_FALLS_ALWAYS set, every decoder falls
// over every picture, a sound one too, as a decoder whose own code is broken does;
// PELMO_DECODER_BROKEN names a decoder broken for some pictures only: "jpeg" falls
// over every JPEG, "large" over every picture of more than a mebibyte, "bmp-damaged"
// calls every BMP damaged and falls over everything else, "scrambled" answers every
// picture with its pixels turned over and falls over bytes that begin "FALL".
enum class Broken { kNot, kAlways, kJpeg, kLarge, kBmpDamaged, kScrambled };

Broken BrokenBy() {
  if (::GetEnvironmentVariableW(L"PELMO_DECODER_FALLS_ALWAYS", nullptr, 0) > 0) return Broken::kAlways;
  wchar_t named[32] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"PELMO_DECODER_BROKEN", named, 32);
  if (length == 0 || length >= 32) return Broken::kNot;
  if (std::wcscmp(named, L"jpeg") == 0) return Broken::kJpeg;
  if (std::wcscmp(named, L"large") == 0) return Broken::kLarge;
  if (std::wcscmp(named, L"bmp-damaged") == 0) return Broken::kBmpDamaged;
  if (std::wcscmp(named, L"scrambled") == 0) return Broken::kScrambled;
  return Broken::kNot;
}

Broken broken = Broken::kNot;

[[noreturn]] void Fall() {
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  ::ExitProcess(0xC0000005u);
}

preview::DecodedPicture BrokenDecode(const preview::DecodeRequest& request, std::span<const std::uint8_t> bytes,
                                     const std::shared_ptr<preview::PreviewBudget>& budget) {
  const bool jpeg = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
  const bool bmp = bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
  const bool marked = bytes.size() >= 4 && bytes[0] == 'F' && bytes[1] == 'A' && bytes[2] == 'L' && bytes[3] == 'L';
  if (broken == Broken::kAlways || (broken == Broken::kJpeg && jpeg) || (broken == Broken::kScrambled && marked) ||
      (broken == Broken::kLarge && bytes.size() > (1u << 20)) || (broken == Broken::kBmpDamaged && !bmp))
    Fall();
  if (broken == Broken::kBmpDamaged) return preview::FailedPicture(preview::DecodeFailure::kDamaged);
  preview::DecodedPicture picture = preview::DecodeRequested(request, bytes, budget);
  if (broken == Broken::kScrambled)
    for (std::uint32_t& pixel : picture.pixels) pixel ^= 0x00FFFFFFu;
  return picture;
}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
#ifdef PELMO_DECODER_CAN_FALL_ALWAYS
  broken = BrokenBy();
  const int result = preview::ServeProgram(broken != Broken::kNot ? BrokenDecode : preview::DecodeRequested);
#else
  const int result = preview::ServeProgram(preview::DecodeRequested);
#endif
  // Ended here, without the teardown of the libraries a hostile picture went through.
  ::ExitProcess(static_cast<UINT>(result));
}
