#include "DecoderProcess.h"

#include <psapi.h>

#include <algorithm>
#include <cstring>

namespace preview {

namespace {

// How often the decoder's memory is read while it works.
constexpr DWORD kWatchMilliseconds = 15;
// How often a decoder just started is asked whether its queue takes the channel.
constexpr DWORD kPostMilliseconds = 5;

// A section of no name, only for this process until it is duplicated into a decoder.
HANDLE MakeSection(std::uint64_t bytes) {
  return ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, static_cast<DWORD>(bytes >> 32),
                              static_cast<DWORD>(bytes), nullptr);
}

// A handle of ours as a handle of the decoder, with only the access named; 0 when
// it could not be made (the decoder is gone).
std::uint64_t GiveTo(HANDLE process, HANDLE handle, DWORD access) {
  HANDLE theirs = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), handle, process, &theirs, access, FALSE, 0)) return 0;
  return static_cast<std::uint64_t>(reinterpret_cast<UINT_PTR>(theirs));
}

DecodeResult Failed(DecodeFailure failure) {
  DecodeResult result;
  result.failure = failure;
  return result;
}

}  // namespace

HANDLE MakeDecoderJobObject() {
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                            JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
  ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
  return job;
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

std::unique_ptr<DecoderProcess> DecoderProcess::Start(const std::wstring& program, HANDLE jobObject,
                                                      DWORD milliseconds, HANDLE wake,
                                                      const std::function<bool()>& wanted, bool& noProgram) {
  noProgram = false;
  const ULONGLONG started = ::GetTickCount64();
  const auto timeLeft = [&]() -> DWORD {
    const ULONGLONG spent = ::GetTickCount64() - started;
    return spent >= milliseconds ? 0 : static_cast<DWORD>(milliseconds - spent);
  };
  // Waits for `handle` (may be null) while the start is wanted and has time left.
  const auto waitFor = [&](HANDLE handle, HANDLE process, DWORD most) -> DWORD {
    HANDLE waits[3];
    DWORD count = 0;
    if (handle != nullptr) waits[count++] = handle;
    if (process != nullptr) waits[count++] = process;
    if (wake != nullptr) waits[count++] = wake;
    const DWORD slice = std::min(most, timeLeft());
    if (count == 0) {
      ::Sleep(slice);
      return static_cast<DWORD>(WAIT_TIMEOUT);
    }
    return ::WaitForMultipleObjects(count, waits, FALSE, slice);
  };

  std::unique_ptr<DecoderProcess> decoder(new DecoderProcess);
  // Nothing of the program is inherited: the channel is duplicated in below.
  std::wstring commandLine = L"\"" + program + L"\" --serve";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  const auto start = [&] {
    std::wstring line = commandLine;  // CreateProcessW may write into it
    return ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                            CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info) != FALSE;
  };
  const auto pause = [&](DWORD pauseMilliseconds) {
    if (timeLeft() == 0 || !wanted()) return false;
    waitFor(nullptr, nullptr, pauseMilliseconds);
    return wanted();
  };
  if (program.empty() || !StartRetryingMomentaryFailures(start, pause)) {
    noProgram = wanted() && timeLeft() > 0;
    return nullptr;
  }
  decoder->process_ = info.hProcess;
  decoder->id_ = info.dwProcessId;
  // In the job before it runs a single instruction: it ends with the program. Should
  // the program run in a job that forbids this, the decoder still watches the
  // program itself and ends with it.
  if (jobObject != nullptr) ::AssignProcessToJobObject(jobObject, info.hProcess);

  decoder->channelSection_ = MakeSection(kDecoderChannelBytes);
  decoder->work_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  decoder->done_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (decoder->channelSection_ != nullptr)
    decoder->channel_ = static_cast<DecoderChannel*>(
        ::MapViewOfFile(decoder->channelSection_, FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(kDecoderChannelBytes)));
  const std::uint64_t channel = decoder->channel_ != nullptr
                                    ? GiveTo(info.hProcess, decoder->channelSection_, FILE_MAP_READ)
                                    : 0;
  DecoderChannel header{};
  header.magic = kDecoderChannelMagic;
  header.decoderProcessId = info.dwProcessId;
  header.program = GiveTo(info.hProcess, ::GetCurrentProcess(), SYNCHRONIZE);
  header.workEvent = decoder->work_ != nullptr ? GiveTo(info.hProcess, decoder->work_, SYNCHRONIZE) : 0;
  header.doneEvent = decoder->done_ != nullptr ? GiveTo(info.hProcess, decoder->done_, EVENT_MODIFY_STATE) : 0;
  const bool made = channel != 0 && header.program != 0 && header.workEvent != 0 && header.doneEvent != 0;
  if (made) std::memcpy(decoder->channel_, &header, sizeof(header));
  ::ResumeThread(info.hThread);
  ::CloseHandle(info.hThread);
  if (!made) return nullptr;

  // The decoder makes its message queue first thing: until then the post fails.
  while (!::PostThreadMessageW(info.dwThreadId, kDecoderChannelMessage, static_cast<WPARAM>(channel),
                               static_cast<LPARAM>(kDecoderChannelMagic))) {
    if (timeLeft() == 0 || !wanted() ||
        waitFor(nullptr, info.hProcess, kPostMilliseconds) == WAIT_OBJECT_0)
      return nullptr;
  }
  // Ready once it has taken its channel and loaded its decoders; whether the start is
  // still wanted is asked at every look, also where no event tells.
  for (;;) {
    const DWORD woke = waitFor(decoder->done_, info.hProcess, kWatchMilliseconds);
    if (woke == WAIT_OBJECT_0) return decoder;
    if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_FAILED || timeLeft() == 0 || !wanted()) return nullptr;
  }
}

DecoderProcess::~DecoderProcess() {
  End();
  if (channel_ != nullptr) ::UnmapViewOfFile(channel_);
  for (HANDLE handle : {channelSection_, work_, done_, process_})
    if (handle != nullptr) ::CloseHandle(handle);
}

void DecoderProcess::End() {
  if (process_ != nullptr && !Ended()) {
    ::TerminateProcess(process_, 1);
    // Ended by the time the next decoder is asked for, so that no two run at once.
    ::WaitForSingleObject(process_, 1000);
  }
}

bool DecoderProcess::Ended() const {
  return process_ == nullptr || ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
}

std::uint64_t DecoderProcess::PrivateBytes() const {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  if (process_ == nullptr ||
      !::GetProcessMemoryInfo(process_, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters)))
    return 0;
  // Where the private bytes are not told, the pages it holds stand for them.
  return counters.PrivateUsage != 0 ? counters.PrivateUsage : counters.WorkingSetSize;
}

DecodeResult DecoderProcess::Run(const DecodeJob& job, HANDLE wake, const std::function<bool()>& endNow) {
  const DecodeLimits& limits = job.limits;
  // A decoder that holds more than the job may before it starts is no place for it.
  if (const std::uint64_t privateBytes = PrivateBytes(); privateBytes > limits.mostMemoryBytes) {
    End();
    DecodeResult result = Failed(DecodeFailure::kTooLarge);
    result.mostPrivateBytes = privateBytes;
    return result;
  }
  HANDLE request = MakeSection(kDecodeInputAt + job.bytes.size());
  HANDLE answer = MakeSection(kDecodePixelsAt + limits.mostPixelBytes);
  void* view = request != nullptr ? ::MapViewOfFile(request, FILE_MAP_WRITE, 0, 0,
                                                    static_cast<SIZE_T>(kDecodeInputAt + job.bytes.size()))
                                  : nullptr;
  if (answer == nullptr || view == nullptr) {
    if (view != nullptr) ::UnmapViewOfFile(view);
    for (HANDLE handle : {request, answer})
      if (handle != nullptr) ::CloseHandle(handle);
    return Failed(DecodeFailure::kTooLarge);
  }
  DecodeRequest header{};
  header.magic = kDecodeRequestMagic;
  header.mode = job.mode;
  header.imageType = job.imageType;
  header.milliseconds = limits.milliseconds;
  header.inputBytes = job.bytes.size();
  header.mostPixelBytes = limits.mostPixelBytes;
  header.mostMemoryBytes = limits.mostMemoryBytes;
  header.fitWidth = job.drawn.fit.cx;
  header.fitHeight = job.drawn.fit.cy;
  header.clipWidth = job.drawn.clip.cx;
  header.clipHeight = job.drawn.clip.cy;
  header.dpiX = job.drawn.dpiX;
  header.dpiY = job.drawn.dpiY;
  std::memcpy(view, &header, sizeof(header));
  if (!job.bytes.empty())
    std::memcpy(static_cast<std::uint8_t*>(view) + kDecodeInputAt, job.bytes.data(), job.bytes.size());
  ::UnmapViewOfFile(view);

  // The decoder reads the request and writes the answer; it closes both once it has answered.
  channel_->requestSection = GiveTo(process_, request, FILE_MAP_READ);
  channel_->answerSection = GiveTo(process_, answer, FILE_MAP_READ | FILE_MAP_WRITE);
  channel_->requestBytes = kDecodeInputAt + job.bytes.size();
  channel_->answerBytes = kDecodePixelsAt + limits.mostPixelBytes;
  ::CloseHandle(request);
  DecodeResult result;
  if (channel_->requestSection == 0 || channel_->answerSection == 0) {
    ::CloseHandle(answer);
    End();
    result.failure = DecodeFailure::kDamaged;  // the decoder is gone
    return result;
  }
  ::SetEvent(work_);

  // Watched until it answers: its memory at every look, the deadline, the service.
  const ULONGLONG started = ::GetTickCount64();
  const HANDLE waits[3] = {done_, process_, wake};
  const DWORD count = wake != nullptr ? 3 : 2;
  bool answered = false;
  for (;;) {
    const DWORD woke = ::WaitForMultipleObjects(count, waits, FALSE, kWatchMilliseconds);
    if (woke == WAIT_OBJECT_0) {
      answered = true;
      break;
    }
    if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_FAILED) {
      result.failure = DecodeFailure::kDamaged;  // it fell over the picture
      break;
    }
    if (endNow()) {
      result.stopped = true;
      break;
    }
    const std::uint64_t privateBytes = PrivateBytes();
    result.mostPrivateBytes = std::max(result.mostPrivateBytes, privateBytes);
    if (privateBytes > limits.mostMemoryBytes) {
      result.failure = DecodeFailure::kTooLarge;
      break;
    }
    if (::GetTickCount64() - started > limits.milliseconds) {
      result.failure = DecodeFailure::kTooMuchWork;
      break;
    }
  }
  if (!answered) {
    End();
    ::CloseHandle(answer);
    return result;
  }

  // The answer, read as untrusted as the picture: the decoder may have been anything.
  DecodeAnswer said{};
  if (void* head = ::MapViewOfFile(answer, FILE_MAP_READ, 0, 0, sizeof(DecodeAnswer))) {
    std::memcpy(&said, head, sizeof(said));
    ::UnmapViewOfFile(head);
  }
  for (std::uint32_t i = 0; i < kDecodeDetailChars && said.detail[i] != '\0'; ++i) {
    const char c = said.detail[i];
    result.detail.push_back(c >= ' ' && c <= '~' ? c : '?');
  }
  result.transparent = said.transparent != 0;
  result.pictureWidth = std::max(said.pictureWidth, 0);
  result.pictureHeight = std::max(said.pictureHeight, 0);
  const std::uint64_t pixelBytes = std::uint64_t{said.width} * said.height * 4;
  if (said.finished != 1) {
    result.failure = DecodeFailure::kDamaged;
  } else if (said.failure != DecodeFailure::kNone) {
    result.failure = said.failure <= DecodeFailure::kTooMuchWork ? said.failure : DecodeFailure::kDamaged;
  } else if (pixelBytes == 0 || pixelBytes > limits.mostPixelBytes) {
    result.failure = DecodeFailure::kDamaged;
  } else if (void* pixels = ::MapViewOfFile(answer, FILE_MAP_READ, 0, 0,
                                            static_cast<SIZE_T>(kDecodePixelsAt + pixelBytes))) {
    result.pixels = SharedPixels(answer, pixels, said.width, said.height);
    result.leftOut = said.leftOut != 0;
    result.failure = DecodeFailure::kNone;
    return result;
  }
  ::CloseHandle(answer);
  return result;
}

}  // namespace preview
