#include "ChildDecode.h"

#include <psapi.h>

#include <atomic>
#include <cstring>
#include <string>

namespace preview {

namespace {

// How often the decoder's memory is read while it runs.
constexpr DWORD kWatchMilliseconds = 15;

// The decoder's private bytes now; 0 when they cannot be read.
std::uint64_t PrivateBytesOf(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  if (!::GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters)))
    return 0;
  // Where the private bytes are not told, the pages it holds stand for them.
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.WorkingSetSize;
}

HANDLE MakeSection(const std::wstring& name, std::uint64_t bytes) {
  return ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(bytes >> 32),
                              static_cast<DWORD>(bytes), name.c_str());
}

std::wstring SectionName(const wchar_t* kind, std::uint64_t number) {
  return L"Local\\PelmoPictureDecode-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(number) +
         L"-" + kind;
}

}  // namespace

SharedPixels& SharedPixels::operator=(SharedPixels&& other) noexcept {
  if (this != &other) {
    Reset();
    section_ = other.section_;
    view_ = other.view_;
    width_ = other.width_;
    height_ = other.height_;
    other.section_ = nullptr;
    other.view_ = nullptr;
    other.width_ = other.height_ = 0;
  }
  return *this;
}

void SharedPixels::Reset() {
  if (view_ != nullptr) ::UnmapViewOfFile(view_);
  if (section_ != nullptr) ::CloseHandle(section_);
  view_ = nullptr;
  section_ = nullptr;
  width_ = height_ = 0;
}

bool StartRetryingMomentaryFailures(const std::function<bool()>& start, const std::function<bool(DWORD)>& pause) {
  // About three seconds in all before the decoder is called missing.
  constexpr DWORD kPauses[] = {50, 150, 400, 900, 1500};
  for (const DWORD milliseconds : kPauses) {
    if (start()) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_EXE_FORMAT ||
        error == ERROR_EXE_MACHINE_TYPE_MISMATCH)
      return false;
    if (!pause(milliseconds)) return false;
  }
  return start();
}

std::wstring PictureDecoderPath() {
  wchar_t module[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  std::wstring path(module, length);
  const std::size_t slash = path.find_last_of(L"\\/");
  path.erase(slash == std::wstring::npos ? 0 : slash + 1);
  return path + L"PelmoPictureDecoder.exe";
}

ChildDecodeResult DecodeInChild(DecodeMode mode, int imageType, std::span<const std::uint8_t> bytes,
                                const ChildDecodeLimits& limits, HANDLE stopEvent,
                                const std::atomic<bool>* stopFlag) {
  static std::atomic<std::uint64_t> decodes{0};
  ChildDecodeResult result;
  const auto stopAsked = [&] {
    return (stopEvent != nullptr && ::WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) ||
           (stopFlag != nullptr && stopFlag->load(std::memory_order_acquire));
  };
  if (stopAsked()) {
    result.stopped = true;
    return result;
  }
  const std::uint64_t number = ++decodes;
  const std::wstring requestName = SectionName(L"request", number), answerName = SectionName(L"answer", number);
  HANDLE request = MakeSection(requestName, kDecodeInputAt + bytes.size());
  HANDLE answer = MakeSection(answerName, kDecodePixelsAt + limits.mostPixelBytes);
  if (request == nullptr || answer == nullptr) {
    if (request != nullptr) ::CloseHandle(request);
    if (answer != nullptr) ::CloseHandle(answer);
    result.failure = DecodeFailure::kTooLarge;
    return result;
  }
  if (void* view = ::MapViewOfFile(request, FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(kDecodeInputAt + bytes.size()))) {
    DecodeRequest header{};
    header.magic = kDecodeRequestMagic;
    header.mode = mode;
    header.imageType = imageType;
    header.parentProcessId = ::GetCurrentProcessId();
    header.inputBytes = bytes.size();
    header.mostPixelBytes = limits.mostPixelBytes;
    header.mostMemoryBytes = limits.mostMemoryBytes;
    header.milliseconds = limits.milliseconds;
    std::memcpy(view, &header, sizeof(header));
    if (!bytes.empty()) std::memcpy(static_cast<std::uint8_t*>(view) + kDecodeInputAt, bytes.data(), bytes.size());
    ::UnmapViewOfFile(view);
  }

  const std::wstring program = PictureDecoderPath();
  std::wstring commandLine = L"\"" + program + L"\" " + requestName + L" " + answerName;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const auto start = [&] {
    std::wstring line = commandLine;  // CreateProcessW may write into it
    return ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                            CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr, nullptr, &startup, &process) != FALSE;
  };
  const auto pause = [&](DWORD milliseconds) {
    if (stopEvent != nullptr) return ::WaitForSingleObject(stopEvent, milliseconds) != WAIT_OBJECT_0 && !stopAsked();
    ::Sleep(milliseconds);
    return !stopAsked();
  };
  if (program.empty() || !StartRetryingMomentaryFailures(start, pause)) {
    ::CloseHandle(request);
    ::CloseHandle(answer);
    if (stopAsked()) {
      result.stopped = true;
      return result;
    }
    result.noDecoder = true;
    result.failure = DecodeFailure::kNoDecoder;
    return result;
  }
  ::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);

  // Watched until it ends: its memory at every look, the deadline, the stop event.
  const ULONGLONG started = ::GetTickCount64();
  const HANDLE waits[2] = {process.hProcess, stopEvent};
  const DWORD waited = stopEvent != nullptr ? 2 : 1;
  bool ended = false;
  for (;;) {
    const DWORD woke = ::WaitForMultipleObjects(waited, waits, FALSE, kWatchMilliseconds);
    if (woke == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (woke == WAIT_OBJECT_0 + 1 || (stopFlag != nullptr && stopFlag->load(std::memory_order_acquire))) {
      result.stopped = true;
      break;
    }
    const std::uint64_t privateBytes = PrivateBytesOf(process.hProcess);
    result.mostPrivateBytes = std::max(result.mostPrivateBytes, privateBytes);
    if (privateBytes > limits.mostMemoryBytes) {
      result.failure = DecodeFailure::kTooLarge;
      break;
    }
    if (::GetTickCount64() - started > limits.milliseconds) {
      result.failure = DecodeFailure::kTooMuchWork;
      break;
    }
    if (woke == WAIT_FAILED) break;
  }
  if (!ended) {
    ::TerminateProcess(process.hProcess, 1);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(request);
    ::CloseHandle(answer);
    return result;
  }
  ::CloseHandle(process.hProcess);
  ::CloseHandle(request);

  // The answer, read as untrusted as the picture: the decoder may have been anything.
  DecodeAnswer said{};
  if (void* head = ::MapViewOfFile(answer, FILE_MAP_READ, 0, 0, sizeof(DecodeAnswer))) {
    std::memcpy(&said, head, sizeof(said));
    ::UnmapViewOfFile(head);
  }
  const std::uint64_t pixelBytes = std::uint64_t{said.width} * said.height * 4;
  if (said.finished != 1) {
    result.failure = DecodeFailure::kDamaged;  // it fell over the picture
  } else if (said.failure != DecodeFailure::kNone) {
    result.failure = said.failure <= DecodeFailure::kTooMuchWork ? said.failure : DecodeFailure::kDamaged;
  } else if (pixelBytes == 0 || pixelBytes > limits.mostPixelBytes) {
    result.failure = DecodeFailure::kDamaged;
  } else if (void* view = ::MapViewOfFile(answer, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(kDecodePixelsAt + pixelBytes))) {
    result.pixels = SharedPixels(answer, view, said.width, said.height);
    result.leftOut = said.leftOut != 0;
    result.failure = DecodeFailure::kNone;
    return result;
  }
  ::CloseHandle(answer);
  return result;
}

}  // namespace preview
