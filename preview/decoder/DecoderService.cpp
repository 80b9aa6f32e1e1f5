#include "DecoderService.h"

#include <filesystem>

#include "DecoderProcess.h"
#include "ReaderFile.h"

namespace preview {

struct DecoderService::Job {
  DecodeJobId id = 0;
  DecodeJob request;
  HWND window = nullptr;  // told by a posted message, or
  UINT message = 0;
  HANDLE ended = nullptr;  // set for whoever waits (manual reset)
  bool cancelled = false;
  bool running = false;
  bool done = false;
  ULONGLONG startedAt = 0;  // when its decoder took it
  DecodeResult result;

  ~Job() {
    if (ended != nullptr) ::CloseHandle(ended);
  }
};

namespace {

DecodeResult Stopped() {
  DecodeResult result;
  result.stopped = true;
  return result;
}

}  // namespace

std::wstring PictureDecoderPath() {
  wchar_t module[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, module, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  std::wstring path(module, length);
  const std::size_t slash = path.find_last_of(L"\\/");
  path.erase(slash == std::wstring::npos ? 0 : slash + 1);
  return path + L"PelmoPictureDecoder.exe";
}

DecoderService::DecoderService() : DecoderService(PictureDecoderPath()) {}

DecoderService::DecoderService(std::wstring decoderProgram)
    : program_(std::move(decoderProgram)),
      wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      starterWake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      jobObject_(MakeDecoderJobObject()),
      starter_([this] { KeepOneReady(); }),
      thread_([this] { Serve(); }) {}

DecoderService::~DecoderService() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  // Every wait of both threads is cut short by their wake events.
  ::SetEvent(wake_);
  ::SetEvent(starterWake_);
  if (thread_.joinable()) thread_.join();
  if (starter_.joinable()) starter_.join();
  decoder_.reset();
  ready_.reset();
  for (auto& [id, job] : jobs_)
    if (job->ended != nullptr) ::SetEvent(job->ended);
  for (HANDLE handle : {jobObject_, wake_, starterWake_})
    if (handle != nullptr) ::CloseHandle(handle);
}

void DecoderService::Warm() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (warm_) return;
    warm_ = true;
  }
  ::SetEvent(starterWake_);
}

DWORD DecoderService::DecoderProcessId() const {
  const DWORD serving = servingId_.load();
  return serving != 0 ? serving : readyId_.load();
}

DecodeJobId DecoderService::Enqueue(DecodeJob request, HWND window, UINT message, bool waited) {
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  job->window = window;
  job->message = message;
  if (waited) job->ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job->id = nextId_++;
    jobs_[job->id] = job;
    queues_[static_cast<int>(job->request.priority) != 0 ? 1 : 0].push_back(job);
    // A job is what a decoder is kept for.
    warm_ = true;
  }
  ::SetEvent(wake_);
  ::SetEvent(starterWake_);
  return job->id;
}

DecodeJobId DecoderService::Submit(DecodeJob job, HWND window, UINT message) {
  return Enqueue(std::move(job), window, message, false);
}

DecodeJobId DecoderService::Submit(DecodeJob job) { return Enqueue(std::move(job), nullptr, 0, true); }

std::optional<DecodeResult> DecoderService::Take(DecodeJobId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = jobs_.find(id);
  if (found == jobs_.end() || !found->second->done) return std::nullopt;
  DecodeResult result = std::move(found->second->result);
  jobs_.erase(found);
  return result;
}

DecodeResult DecoderService::Wait(DecodeJobId id, HANDLE stopEvent, const std::atomic<bool>* stopFlag) {
  std::shared_ptr<Job> job;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = jobs_.find(id);
    if (found == jobs_.end() || found->second->ended == nullptr) return Stopped();
    job = found->second;
  }
  const HANDLE waits[2] = {job->ended, stopEvent};
  const DWORD count = stopEvent != nullptr ? 2 : 1;
  for (;;) {
    // The flag is looked at every 15 ms.
    const DWORD woke = ::WaitForMultipleObjects(count, waits, FALSE, 15);
    if (woke == WAIT_OBJECT_0) {
      // Ended, or cancelled by another thread (a page left), or the service ended.
      if (std::optional<DecodeResult> result = Take(id)) return std::move(*result);
      return Stopped();
    }
    if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_FAILED ||
        (stopFlag != nullptr && stopFlag->load(std::memory_order_acquire))) {
      Cancel(id);
      return Stopped();
    }
  }
}

DecodeResult DecoderService::Decode(DecodeJob job, HANDLE stopEvent, const std::atomic<bool>* stopFlag) {
  if ((stopEvent != nullptr && ::WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) ||
      (stopFlag != nullptr && stopFlag->load(std::memory_order_acquire)))
    return Stopped();
  return Wait(Submit(std::move(job)), stopEvent, stopFlag);
}

void DecoderService::Cancel(DecodeJobId id) {
  bool running = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return;
    Job& job = *found->second;
    job.cancelled = true;
    running = job.running;
    if (job.ended != nullptr) ::SetEvent(job.ended);
    // A queued job is passed over when its turn comes; the rest is forgotten now.
    jobs_.erase(found);
  }
  if (running) ::SetEvent(wake_);
}

DecodeGroupId DecoderService::NewGroup() {
  std::lock_guard<std::mutex> lock(mutex_);
  return nextGroup_++;
}

void DecoderService::CancelGroup(DecodeGroupId group) {
  if (group == 0) return;
  std::vector<DecodeJobId> ids;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, job] : jobs_)
      if (job->request.group == group) ids.push_back(id);
  }
  for (DecodeJobId id : ids) Cancel(id);
}

std::shared_ptr<DecoderService::Job> DecoderService::NextJob() {
  for (auto& queue : queues_) {
    while (!queue.empty()) {
      std::shared_ptr<Job> job = std::move(queue.front());
      queue.pop_front();
      if (!job->cancelled) return job;
    }
  }
  return nullptr;
}

void DecoderService::Serve() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ending_) return;
      job = NextJob();
      if (job != nullptr) job->running = true;
      busy_ = job != nullptr;
    }
    if (job != nullptr) {
      RunJob(job);
      continue;
    }
    // Idle: a decoder that ended meanwhile, or holds too much after its last job, is
    // replaced by the one kept ready; one more is made ready now the jobs rest.
    if (decoder_ != nullptr && (decoder_->Ended() || decoder_->PrivateBytes() > kMostIdleBytes)) DropDecoder();
    ::SetEvent(starterWake_);
    ::WaitForSingleObject(wake_, INFINITE);
  }
}

void DecoderService::KeepOneReady() {
  for (;;) {
    bool start = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ending_) return;
      // One ready once a decoder was wanted; while one serves, made when no job runs,
      // so that its start takes nothing from the job.
      start = warm_ && ready_ == nullptr && (!serving_ || !busy_);
    }
    if (!start) {
      ::WaitForSingleObject(starterWake_, INFINITE);
      continue;
    }
    bool noProgram = false;
    std::unique_ptr<DecoderProcess> started = DecoderProcess::Start(
        program_, jobObject_, kStartMilliseconds, starterWake_,
        [this] {
          std::lock_guard<std::mutex> lock(mutex_);
          return !ending_;
        },
        noProgram);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++startsEnded_;
      if (started != nullptr) {
        ++decodersStarted_;
        readyId_ = started->Id();
        ready_ = std::move(started);
      } else {
        // No start is tried again until a job asks for a decoder.
        lastStartHadNoProgram_ = noProgram;
        warm_ = false;
      }
    }
    ::SetEvent(wake_);
  }
}

bool DecoderService::TakeDecoder(const std::shared_ptr<Job>& job, bool& noDecoder) {
  // A start that took too long (a busy machine) is tried once more for the job.
  constexpr int kStartTries = 2;
  noDecoder = false;
  if (decoder_ != nullptr && !decoder_->Ended()) return true;
  DropDecoder();
  std::uint64_t startsSeen = 0;
  int failedStarts = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    startsSeen = startsEnded_;
    warm_ = true;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ending_ || job->cancelled) return false;
      if (ready_ != nullptr) {
        decoder_ = std::move(ready_);
        readyId_ = 0;
        servingId_ = decoder_->Id();
        serving_ = true;
        return true;
      }
      if (startsEnded_ != startsSeen) {
        // A start ended without a decoder since the job asked.
        startsSeen = startsEnded_;
        if (lastStartHadNoProgram_ || ++failedStarts >= kStartTries) {
          noDecoder = true;
          return false;
        }
        warm_ = true;
      }
    }
    ::SetEvent(starterWake_);
    ::WaitForSingleObject(wake_, INFINITE);
  }
}

void DecoderService::DropDecoder() {
  decoder_.reset();
  servingId_ = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    serving_ = false;
  }
  ::SetEvent(starterWake_);
}

void DecoderService::RunJob(const std::shared_ptr<Job>& job) {
  DecodeJob& request = job->request;
  DecodeResult result;
  bool noDecoder = false;
  if (!request.path.empty() &&
      !ReadFileBytes(std::filesystem::path(request.path), kLargestFile, request.bytes)) {
    result.failure = DecodeFailure::kDamaged;
  } else if (!TakeDecoder(job, noDecoder)) {
    result.stopped = !noDecoder;
    result.noDecoder = noDecoder;
    result.failure = DecodeFailure::kNoDecoder;
  } else {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->startedAt = ::GetTickCount64();
    }
    ++jobsStarted_;
    // A job no longer wanted may finish within a moment of its start; past it its
    // decoder is ended at once.
    result = decoder_->Run(request, wake_, [&] {
      std::lock_guard<std::mutex> lock(mutex_);
      return ending_ || (job->cancelled && ::GetTickCount64() - job->startedAt >= kUnwantedMilliseconds);
    });
    // The one kept ready takes the next job where this one was ended.
    if (decoder_->Ended()) DropDecoder();
  }
  request.bytes = {};
  Finish(job, std::move(result));
}

void DecoderService::Finish(const std::shared_ptr<Job>& job, DecodeResult result) {
  std::lock_guard<std::mutex> lock(mutex_);
  job->running = false;
  job->done = true;
  if (job->cancelled) return;  // already forgotten: its pixels go with it
  job->result = std::move(result);
  if (job->ended != nullptr) {
    ::SetEvent(job->ended);
  } else if (job->window == nullptr || !::PostMessageW(job->window, job->message, job->id, 0)) {
    jobs_.erase(job->id);  // nobody is left to take it
  }
}

}  // namespace preview
