#include "DecoderProcess.h"

#include <psapi.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "PixelBytes.h"

namespace preview {

namespace {

// How often a decoder just started is looked at.
constexpr DWORD kWatchMilliseconds = 15;
// How often a decoder just started is asked whether its queue takes the channel.
constexpr DWORD kPostMilliseconds = 5;
// Makes a process its job's from its creation (Windows 10 on; Wine knows it too).
const DWORD_PTR kJobListAttribute = ProcThreadAttributeValue(13, FALSE, TRUE, FALSE);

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

// Creates the decoder's process, in the job from its creation where the system can
// (`inJob`), so that no start cut short by the program's end leaves it outside.
bool CreateInJob(const std::wstring& program, const std::wstring& commandLine, HANDLE jobObject,
                 PROCESS_INFORMATION& info, bool& inJob) {
  SIZE_T bytes = 0;
  ::InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
  std::vector<std::uint8_t> attributes(bytes);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  const bool listMade = jobObject != nullptr && ::InitializeProcThreadAttributeList(list, 1, 0, &bytes);
  inJob = listMade && ::UpdateProcThreadAttribute(list, 0, kJobListAttribute, &jobObject, sizeof(jobObject), nullptr,
                                                  nullptr);
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.lpAttributeList = inJob ? list : nullptr;
  std::wstring line = commandLine;  // CreateProcessW may write into it
  bool made = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW | (inJob ? EXTENDED_STARTUPINFO_PRESENT : 0), nullptr, nullptr,
                               &startup.StartupInfo, &info) != FALSE;
  // A system older than the attribute: the decoder is put in the job once made.
  if (!made && inJob && ::GetLastError() == ERROR_INVALID_PARAMETER) {
    inJob = false;
    line = commandLine;
    made = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup.StartupInfo, &info) != FALSE;
  }
  const DWORD error = ::GetLastError();
  if (listMade) ::DeleteProcThreadAttributeList(list);
  ::SetLastError(error);
  return made;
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
                                                      const std::function<bool()>& wanted,
                                                      DecoderStartFailure& failure) {
  failure = DecoderStartFailure::kNone;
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
  const std::wstring commandLine = L"\"" + program + L"\" --serve " + std::to_wstring(::GetCurrentProcessId());
  PROCESS_INFORMATION info{};
  bool inJob = false;
  const auto start = [&] { return CreateInJob(program, commandLine, jobObject, info, inJob); };
  const auto pause = [&](DWORD pauseMilliseconds) {
    if (timeLeft() == 0 || !wanted()) return false;
    waitFor(nullptr, nullptr, pauseMilliseconds);
    return wanted();
  };
  // Why the start gave up, once its process was made: past its time, no longer
  // wanted, or the process gone.
  const auto givenUp = [&](DecoderStartFailure otherwise) {
    failure = !wanted()          ? DecoderStartFailure::kNotWanted
              : timeLeft() == 0 ? DecoderStartFailure::kTimedOut
                                : otherwise;
    return nullptr;
  };
  if (program.empty() || !StartRetryingMomentaryFailures(start, pause)) return givenUp(DecoderStartFailure::kNoProgram);
  decoder->process_ = info.hProcess;
  decoder->id_ = info.dwProcessId;
  ::CloseHandle(info.hThread);
  // It runs on any processor of the machine, whichever the program is held to: a
  // processor the program shares with other work would hold up every picture (under
  // Wine the decoder waits for it at each of its requests to the system's server).
  DWORD_PTR programProcessors = 0, machineProcessors = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &programProcessors, &machineProcessors) &&
      machineProcessors != 0)
    ::SetProcessAffinityMask(info.hProcess, machineProcessors);
  // In the job, it ends with the program however the program ends; it watches the
  // program itself too, where the system puts it in the job only now.
  if (jobObject != nullptr && !inJob) ::AssignProcessToJobObject(jobObject, info.hProcess);

  decoder->channelSection_ = MakeSection(kDecoderChannelBytes);
  decoder->work_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Set by the decoder once ready, then once it has answered: reset by each job.
  decoder->done_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Set by the decoder as it takes a job or answers a ping: reset by each.
  decoder->taken_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  decoder->ping_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (decoder->channelSection_ != nullptr)
    decoder->channel_ = static_cast<DecoderChannel*>(
        ::MapViewOfFile(decoder->channelSection_, FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(kDecoderChannelBytes)));
  const std::uint64_t channel = decoder->channel_ != nullptr
                                    ? GiveTo(info.hProcess, decoder->channelSection_, FILE_MAP_READ)
                                    : 0;
  DecoderChannel header{};
  header.magic = kDecoderChannelMagic;
  header.decoderProcessId = info.dwProcessId;
  header.workEvent = decoder->work_ != nullptr ? GiveTo(info.hProcess, decoder->work_, SYNCHRONIZE) : 0;
  header.doneEvent = decoder->done_ != nullptr ? GiveTo(info.hProcess, decoder->done_, EVENT_MODIFY_STATE) : 0;
  header.takenEvent = decoder->taken_ != nullptr ? GiveTo(info.hProcess, decoder->taken_, EVENT_MODIFY_STATE) : 0;
  header.pingEvent = decoder->ping_ != nullptr ? GiveTo(info.hProcess, decoder->ping_, SYNCHRONIZE) : 0;
  const bool made = channel != 0 && header.workEvent != 0 && header.doneEvent != 0 && header.takenEvent != 0 &&
                    header.pingEvent != 0;
  if (!made) return givenUp(DecoderStartFailure::kEnded);
  std::memcpy(decoder->channel_, &header, sizeof(header));

  // The decoder makes its message queue first thing: until then the post fails.
  while (!::PostThreadMessageW(info.dwThreadId, kDecoderChannelMessage, static_cast<WPARAM>(channel),
                               static_cast<LPARAM>(kDecoderChannelMagic))) {
    if (timeLeft() == 0 || !wanted() ||
        waitFor(nullptr, info.hProcess, kPostMilliseconds) == WAIT_OBJECT_0)
      return givenUp(DecoderStartFailure::kEnded);
  }
  // Ready once it has taken its channel and loaded its decoders; whether the start is
  // still wanted is asked at every look, also where no event tells.
  for (;;) {
    const DWORD woke = waitFor(decoder->done_, info.hProcess, kWatchMilliseconds);
    if (woke == WAIT_OBJECT_0) return decoder;
    if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_FAILED || timeLeft() == 0 || !wanted())
      return givenUp(DecoderStartFailure::kEnded);
  }
}

DecoderProcess::~DecoderProcess() {
  Stop();
  if (channel_ != nullptr) ::UnmapViewOfFile(channel_);
  for (HANDLE handle : {channelSection_, work_, done_, taken_, ping_, process_})
    if (handle != nullptr) ::CloseHandle(handle);
}

void DecoderProcess::End() {
  if (process_ != nullptr && !Ended()) ::TerminateProcess(process_, 1);
  ended_ = true;
}

bool DecoderProcess::Fell() const {
  DWORD status = STILL_ACTIVE;
  // Ended by the program (ended_), it did not fall; nor while its end is not final.
  return !ended_ && process_ != nullptr && ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0 &&
         ::GetExitCodeProcess(process_, &status) && IsDecoderFall(status);
}

bool DecoderProcess::Ended() const {
  return ended_ || process_ == nullptr || ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0;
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

std::optional<DecodeResult> DecoderProcess::Begin(const DecodeJob& job, std::uint32_t milliseconds) {
  limits_ = job.limits;
  limits_.milliseconds = std::min(limits_.milliseconds, milliseconds);
  pingSentAt_ = 0;
  mostPrivateBytes_ = 0;
  // A decoder that holds more than the job may before it starts is no place for it.
  if (const std::uint64_t privateBytes = PrivateBytes(); privateBytes > limits_.mostMemoryBytes) {
    End();
    DecodeResult result = Failed(DecodeFailure::kTooLarge);
    result.mostPrivateBytes = privateBytes;
    return result;
  }
  HANDLE request = MakeSection(kDecodeInputAt + job.bytes.size());
  HANDLE answer = MakeSection(kDecodePixelsAt + limits_.mostPixelBytes);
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
  header.milliseconds = limits_.milliseconds;
  header.inputBytes = job.bytes.size();
  header.mostPixelBytes = limits_.mostPixelBytes;
  header.mostMemoryBytes = limits_.mostMemoryBytes;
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
  channel_->answerBytes = kDecodePixelsAt + limits_.mostPixelBytes;
  ::CloseHandle(request);
  if (channel_->requestSection == 0 || channel_->answerSection == 0) {
    ::CloseHandle(answer);
    End();
    // Gone before it had the picture: nothing said of it, however it ended.
    DecodeResult gone = Failed(DecodeFailure::kDamaged);
    gone.decoderEnded = true;
    return gone;
  }
  answer_ = answer;
  ::ResetEvent(done_);
  ::ResetEvent(taken_);
  started_ = ::GetTickCount64();
  jobTaken_ = false;
  ++jobsBegun_;
  ::SetEvent(work_);
  return std::nullopt;
}

std::optional<DecodeResult> DecoderProcess::Look() {
  if (answer_ == nullptr) return std::nullopt;
  DecodeResult result;
  if (::WaitForSingleObject(done_, 0) == WAIT_OBJECT_0) return TakeAnswer();
  if (!jobTaken_) jobTaken_ = ::WaitForSingleObject(taken_, 0) == WAIT_OBJECT_0;
  if (Ended()) {
    // It fell, or was ended from outside: its exit status tells which. A fall may
    // still be of an earlier picture's doing; the service judges that.
    result.failure = DecodeFailure::kDamaged;
    result.decoderEnded = true;
    result.decoderFell = Fell();
  } else if (!jobTaken_ && ::GetTickCount64() - started_ > kTakeMilliseconds) {
    // Alive yet not taking its job: held (a stop signal, a debugger). It is ended,
    // which says nothing of the picture, and another takes the job.
    result.failure = DecodeFailure::kDamaged;
    result.decoderEnded = true;
  } else {
    const std::uint64_t privateBytes = PrivateBytes();
    mostPrivateBytes_ = std::max(mostPrivateBytes_, privateBytes);
    if (privateBytes > limits_.mostMemoryBytes)
      result.failure = DecodeFailure::kTooLarge;
    else if (::GetTickCount64() - started_ > limits_.milliseconds)
      result.failure = DecodeFailure::kTooMuchWork;
    else
      return std::nullopt;
  }
  result.mostPrivateBytes = mostPrivateBytes_;
  Stop();
  return result;
}

bool DecoderProcess::Ping() {
  if (answer_ != nullptr || Ended()) return false;
  const ULONGLONG now = ::GetTickCount64();
  if (pingSentAt_ != 0) {
    if (::WaitForSingleObject(taken_, 0) == WAIT_OBJECT_0) {
      pingSentAt_ = 0;
      answeredAt_ = now;
      return true;
    }
    return now - pingSentAt_ <= kPingAnswerMilliseconds;
  }
  if (now - answeredAt_ >= kPingMilliseconds) {
    ::ResetEvent(taken_);
    pingSentAt_ = now;
    ::SetEvent(ping_);
  }
  return true;
}

void DecoderProcess::Stop() {
  End();
  if (answer_ != nullptr) ::CloseHandle(answer_);
  answer_ = nullptr;
}

DecodeResult DecoderProcess::TakeAnswer() {
  HANDLE answer = answer_;
  answer_ = nullptr;
  DecodeResult result;
  result.mostPrivateBytes = mostPrivateBytes_;
  // The answer, read as untrusted as the picture: the decoder may have been anything.
  // One view for the answer and the pixels: each view is a round of requests to
  // the system's server, which a busy machine makes slow.
  void* view = ::MapViewOfFile(answer, FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(kDecodePixelsAt + limits_.mostPixelBytes));
  DecodeAnswer said{};
  if (view != nullptr) std::memcpy(&said, view, sizeof(said));
  for (std::uint32_t i = 0; i < kDecodeDetailChars && said.detail[i] != '\0'; ++i) {
    const char c = said.detail[i];
    result.detail.push_back(c >= ' ' && c <= '~' ? c : '?');
  }
  result.transparent = said.transparent != 0;
  result.pictureWidth = std::max(said.pictureWidth, 0);
  result.pictureHeight = std::max(said.pictureHeight, 0);
  if (view == nullptr || said.finished != 1) {
    result.failure = DecodeFailure::kDamaged;
  } else if (said.failure != DecodeFailure::kNone) {
    result.failure = said.failure <= DecodeFailure::kTooMuchWork ? said.failure : DecodeFailure::kDamaged;
  } else if (!PixelBytesWithin(said.width, said.height, limits_.mostPixelBytes)) {
    // Pixels its section cannot hold: no picture, whatever the decoder says.
    result.failure = DecodeFailure::kDamaged;
    result.detail = "its decoder answered a size its pixels cannot have";
  } else {
    result.pixels = SharedPixels(answer, view, limits_.mostPixelBytes, said.width, said.height);
    result.leftOut = said.leftOut != 0;
    result.failure = DecodeFailure::kNone;
    return result;
  }
  if (view != nullptr) ::UnmapViewOfFile(view);
  ::CloseHandle(answer);
  return result;
}

}  // namespace preview
