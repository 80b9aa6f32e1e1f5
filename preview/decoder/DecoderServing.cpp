#include "DecoderServing.h"

#include <objbase.h>
#include <shellapi.h>

#include <csignal>
#include <cstring>
#include <cwchar>
#include <exception>

#include "DrawnPicture.h"

namespace preview {

namespace {

// How long a decoder waits for its channel before it gives up: a decoder started
// by anything but the program.
constexpr DWORD kChannelMilliseconds = 30000;

// A view of a section whose handle the program gave, unmapped when it goes.
class SectionView {
 public:
  SectionView(HANDLE section, DWORD access, std::uint64_t bytes)
      : view_(section != nullptr ? ::MapViewOfFile(section, access, 0, 0, static_cast<SIZE_T>(bytes)) : nullptr) {}
  ~SectionView() {
    if (view_ != nullptr) ::UnmapViewOfFile(view_);
  }
  SectionView(const SectionView&) = delete;
  SectionView& operator=(const SectionView&) = delete;
  std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(view_); }

 private:
  void* view_;
};

HANDLE AsHandle(std::uint64_t value) { return reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(value)); }

// A fall ends the process at once, with a status that tells the program it fell by
// itself (IsDecoderFall): nothing else runs in a process whose state a picture may
// have broken, no debugger or error report waits, and no library's teardown runs.
[[noreturn]] void EndFallen(DWORD status) {
  ::TerminateProcess(::GetCurrentProcess(), IsDecoderFall(status) ? status : kDecoderAbortedStatus);
  for (;;) ::Sleep(INFINITE);
}

LONG WINAPI FellOverAnException(EXCEPTION_POINTERS* exception) {
  EndFallen(exception != nullptr && exception->ExceptionRecord != nullptr ? exception->ExceptionRecord->ExceptionCode
                                                                          : kDecoderAbortedStatus);
}

void FellOverAnAbort(int) { EndFallen(kDecoderAbortedStatus); }

void FellOverATerminate() { EndFallen(kDecoderAbortedStatus); }

void EndOnFalls() {
  ::SetUnhandledExceptionFilter(FellOverAnException);
  std::signal(SIGABRT, FellOverAnAbort);
  std::set_terminate(FellOverATerminate);
}

// The channel's section, once the program has posted it.
HANDLE AwaitChannel() {
  const ULONGLONG started = ::GetTickCount64();
  for (;;) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.hwnd == nullptr && message.message == kDecoderChannelMessage &&
          static_cast<std::uint32_t>(message.lParam) == kDecoderChannelMagic)
        return reinterpret_cast<HANDLE>(message.wParam);
    }
    const ULONGLONG spent = ::GetTickCount64() - started;
    if (spent >= kChannelMilliseconds) return nullptr;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(kChannelMilliseconds - spent), QS_POSTMESSAGE);
  }
}

// Ends the decoder when the program is gone.
DWORD WINAPI WatchProgram(void* program) {
  ::WaitForSingleObject(static_cast<HANDLE>(program), INFINITE);
  ::ExitProcess(3);
}

// One job: the request's bytes decoded into the answer's pixels.
void Serve(const DecoderChannel& job, const RequestDecode& decode) {
  SectionView requestView(AsHandle(job.requestSection), FILE_MAP_READ, job.requestBytes);
  SectionView answerView(AsHandle(job.answerSection), FILE_MAP_WRITE, job.answerBytes);
  if (requestView.Bytes() == nullptr || answerView.Bytes() == nullptr || job.requestBytes < kDecodeInputAt ||
      job.answerBytes < kDecodePixelsAt)
    return;
  DecodeRequest request{};
  std::memcpy(&request, requestView.Bytes(), sizeof(request));
  DecodeAnswer answer{};
  answer.failure = DecodeFailure::kDamaged;
  if (request.magic == kDecodeRequestMagic && request.inputBytes <= job.requestBytes - kDecodeInputAt &&
      request.mostPixelBytes <= job.answerBytes - kDecodePixelsAt) {
    const std::span<const std::uint8_t> bytes(requestView.Bytes() + kDecodeInputAt,
                                              static_cast<std::size_t>(request.inputBytes));
    const DecodedPicture picture = decode(request, bytes, std::make_shared<PreviewBudget>(request.mostMemoryBytes));
    answer.failure = picture.failure;
    answer.transparent = picture.transparent ? 1 : 0;
    answer.pictureWidth = picture.pictureWidth;
    answer.pictureHeight = picture.pictureHeight;
    std::strncpy(answer.detail, picture.detail.c_str(), kDecodeDetailChars - 1);
    const std::uint64_t pixelBytes = std::uint64_t{picture.width} * picture.height * 4;
    if (picture.failure == DecodeFailure::kNone) {
      if (pixelBytes == 0 || pixelBytes > request.mostPixelBytes || picture.pixels.size() * 4 != pixelBytes) {
        answer.failure = DecodeFailure::kTooLarge;
      } else {
        std::memcpy(answerView.Bytes() + kDecodePixelsAt, picture.pixels.data(), static_cast<std::size_t>(pixelBytes));
        answer.width = picture.width;
        answer.height = picture.height;
        answer.leftOut = picture.leftOut ? 1 : 0;
      }
    }
  }
  answer.finished = 1;
  std::memcpy(answerView.Bytes(), &answer, sizeof(answer));
}

// The program that started the decoder, by the process id its command line gives:
// "--serve" and the id. Null when it is gone, or the decoder was started otherwise.
HANDLE OpenProgram() {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  HANDLE program = nullptr;
  if (arguments != nullptr && count == 3 && std::wcscmp(arguments[1], L"--serve") == 0) {
    const unsigned long id = std::wcstoul(arguments[2], nullptr, 10);
    if (id != 0) program = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  }
  if (arguments != nullptr) ::LocalFree(arguments);
  return program;
}

}  // namespace

DecodedPicture DecodeRequested(const DecodeRequest& request, std::span<const std::uint8_t> bytes,
                               const std::shared_ptr<PreviewBudget>& budget) {
  if (request.mode == DecodeMode::kPagePicture)
    return DecodePagePicture(bytes, SIZE{request.fitWidth, request.fitHeight}, budget, request.mostPixelBytes,
                             request.milliseconds);
  if (request.mode == DecodeMode::kDrawnPicture) {
    DrawnPictureRequest drawn;
    drawn.fitWidth = request.fitWidth;
    drawn.fitHeight = request.fitHeight;
    drawn.clipWidth = request.clipWidth;
    drawn.clipHeight = request.clipHeight;
    drawn.dpiX = request.dpiX;
    drawn.dpiY = request.dpiY;
    drawn.milliseconds = request.milliseconds;
    return DecodeDrawnPicture(bytes, drawn, budget, request.mostPixelBytes);
  }
  if (request.mode == DecodeMode::kDocumentPicture)
    return DecodeDocumentPicture(bytes, static_cast<RtfPictureDecode::Source>(request.imageType),
                                 SIZE{request.fitWidth, request.fitHeight}, request.milliseconds, budget,
                                 request.mostPixelBytes);
  return DecodeImageBytes(bytes, request.imageType, budget, request.mostPixelBytes);
}

int ServeProgram(const RequestDecode& decode) {
  EndOnFalls();
  HANDLE program = OpenProgram();
  if (program == nullptr) return 2;
  if (HANDLE watcher = ::CreateThread(nullptr, 0, WatchProgram, program, 0, nullptr)) ::CloseHandle(watcher);
  // The message queue first: the program posts the channel to it.
  MSG message;
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
  const HANDLE section = AwaitChannel();
  if (section == nullptr) return 2;
  DecoderChannel channel{};
  {
    SectionView view(section, FILE_MAP_READ, sizeof(DecoderChannel));
    if (view.Bytes() == nullptr) return 2;
    std::memcpy(&channel, view.Bytes(), sizeof(channel));
  }
  if (channel.magic != kDecoderChannelMagic || channel.decoderProcessId != ::GetCurrentProcessId()) return 2;
  SectionView jobs(section, FILE_MAP_READ, sizeof(DecoderChannel));
  const auto* shared = reinterpret_cast<const volatile DecoderChannel*>(jobs.Bytes());
  if (shared == nullptr) return 2;

  // The decoders are loaded before the first job, which then finds them ready.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  PrepareImageDecoders();
  const HANDLE work = AsHandle(channel.workEvent), done = AsHandle(channel.doneEvent);
  const HANDLE taken = AsHandle(channel.takenEvent), ping = AsHandle(channel.pingEvent);
  ::SetEvent(done);
  for (;;) {
    // A job before a ping: both only ask that it is taken.
    const HANDLE waits[2] = {work, ping};
    const DWORD woke = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (woke != WAIT_OBJECT_0 && woke != WAIT_OBJECT_0 + 1) return 2;
    ::SetEvent(taken);
    if (woke == WAIT_OBJECT_0 + 1) continue;
    DecoderChannel job{};
    job.requestSection = shared->requestSection;
    job.answerSection = shared->answerSection;
    job.requestBytes = shared->requestBytes;
    job.answerBytes = shared->answerBytes;
    if (job.requestBytes >= kDecodeInputAt) Serve(job, decode);
    ::CloseHandle(AsHandle(job.requestSection));
    ::CloseHandle(AsHandle(job.answerSection));
    ::SetEvent(done);
  }
}

}  // namespace preview
