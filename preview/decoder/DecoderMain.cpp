// PelmoPictureDecoder.exe: decodes one picture for the program that started it
// and ends. Its command line names the two sections of the request and the answer
// (DecodeProtocol.h). It shows no window; the program ends it when it takes too
// long or too much, and it ends itself when the program is gone or its deadline
// has long passed, so that no decoder outlives the preview it served.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "DecodeProtocol.h"
#include "PictureBytesDecoder.h"

namespace {

using namespace preview;

// A view of a named section, unmapped when it goes.
class SectionView {
 public:
  SectionView(const std::wstring& name, std::uint64_t bytes) {
    section_ = ::OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name.c_str());
    if (section_ != nullptr)
      view_ = ::MapViewOfFile(section_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(bytes));
  }
  ~SectionView() {
    if (view_ != nullptr) ::UnmapViewOfFile(view_);
    if (section_ != nullptr) ::CloseHandle(section_);
  }
  SectionView(const SectionView&) = delete;
  SectionView& operator=(const SectionView&) = delete;
  std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(view_); }

 private:
  HANDLE section_ = nullptr;
  void* view_ = nullptr;
};

struct Guard {
  HANDLE parent;
  DWORD milliseconds;
};

// Ends the decoder when the program that waits for it is gone, or some time after
// its deadline (the program ends it at the deadline itself).
DWORD WINAPI GuardThread(void* parameter) {
  const Guard guard = *static_cast<Guard*>(parameter);
  if (guard.parent != nullptr)
    ::WaitForSingleObject(guard.parent, guard.milliseconds);
  else
    ::Sleep(guard.milliseconds);
  ::ExitProcess(3);
}

int Decode(const std::wstring& requestName, const std::wstring& answerName) {
  std::uint64_t inputBytes = 0;
  DecodeRequest request{};
  {
    SectionView head(requestName, sizeof(DecodeRequest));
    if (head.Bytes() == nullptr) return 2;
    std::memcpy(&request, head.Bytes(), sizeof(request));
  }
  if (request.magic != kDecodeRequestMagic || request.inputBytes > (std::uint64_t{1} << 31) ||
      request.mostPixelBytes > (std::uint64_t{1} << 34))
    return 2;
  inputBytes = request.inputBytes;
  static Guard guard;
  guard.parent = ::OpenProcess(SYNCHRONIZE, FALSE, request.parentProcessId);
  guard.milliseconds = request.milliseconds + 5000;
  if (HANDLE thread = ::CreateThread(nullptr, 0, GuardThread, &guard, 0, nullptr)) ::CloseHandle(thread);

  SectionView input(requestName, kDecodeInputAt + inputBytes);
  SectionView output(answerName, kDecodePixelsAt + request.mostPixelBytes);
  if (input.Bytes() == nullptr || output.Bytes() == nullptr) return 2;
  const std::span<const std::uint8_t> bytes(input.Bytes() + kDecodeInputAt, static_cast<std::size_t>(inputBytes));
  auto budget = std::make_shared<PreviewBudget>(request.mostMemoryBytes);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  DecodedPicture picture = request.mode == DecodeMode::kPagePicture
                               ? DecodePagePicture(bytes, budget, request.mostPixelBytes)
                               : DecodeImageBytes(bytes, request.imageType, budget, request.mostPixelBytes);
  DecodeAnswer answer{};
  answer.failure = picture.failure;
  const std::uint64_t pixelBytes = std::uint64_t{picture.width} * picture.height * 4;
  if (picture.failure == DecodeFailure::kNone) {
    if (pixelBytes == 0 || pixelBytes > request.mostPixelBytes || picture.pixels.size() * 4 != pixelBytes) {
      answer.failure = DecodeFailure::kTooLarge;
    } else {
      std::memcpy(output.Bytes() + kDecodePixelsAt, picture.pixels.data(), static_cast<std::size_t>(pixelBytes));
      answer.width = picture.width;
      answer.height = picture.height;
      answer.leftOut = picture.leftOut ? 1 : 0;
    }
  }
  answer.finished = 1;
  std::memcpy(output.Bytes(), &answer, sizeof(answer));
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr || count < 3) return 2;
  const int result = Decode(arguments[1], arguments[2]);
  ::LocalFree(arguments);
  // Ended here, without the teardown of the libraries a hostile picture went through.
  ::ExitProcess(static_cast<UINT>(result));
}
