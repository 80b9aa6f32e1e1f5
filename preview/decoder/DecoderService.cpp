#include "DecoderService.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "DecoderProcess.h"
#include "DecoderStart.h"
#include "ProgramActivity.h"
#include "ReaderFile.h"
#include "SoundPicture.h"

namespace preview {

struct DecoderService::Job {
  DecodeJobId id = 0;
  DecodeJob request;
  HWND window = nullptr;  // told by a posted message, or
  UINT message = 0;
  HANDLE ended = nullptr;  // set for whoever waits (manual reset)
  bool cancelled = false;
  bool done = false;
  ULONGLONG startedAt = 0;  // when its decoder took it
  // While it waits for a decoder: the starts that had ended, and those that took too
  // long since.
  std::uint64_t startsSeen = 0;
  int failedStarts = 0;
  bool waitsForDecoder = false;
  ULONGLONG waitingSince = 0;  // when it began this wait
  // Decoders that fell by themselves in the middle of it; after one, it goes only to
  // a decoder started for it alone.
  int decodersFell = 0;
  bool wantsFreshDecoder = false;
  // The decoders lost to it, not of its doing, since it first wanted one (lostSince;
  // never reset while it goes from decoder to decoder): starts whose decoder ended
  // before it was ready (the service's count when it first wanted one, to tell them),
  // decoders found ended while kept ready for it, and decoders ended in the middle of
  // it not by falling.
  ULONGLONG lostSince = 0;
  // When its road ends: from when it first wanted a decoder, its deadline (less the
  // moment its view takes to show the verdict), whatever it went through.
  ULONGLONG roadEnds = 0;
  // After a second fall: a fresh decoder is first given a sound picture (the probe),
  // which tells a broken decoder from a damaged picture; the fall's result waits.
  bool wantsProbe = false;
  DecodeResult fellResult;
  std::uint64_t startsEndedEarlySeen = 0;
  std::uint64_t decodersEndedReady = 0;
  std::uint64_t decodersEndedUnder = 0;
  DecodeResult result;

  ~Job() {
    if (ended != nullptr) ::CloseHandle(ended);
  }
};

namespace {

// The queue of a priority, and its lane: the clicked file's, then a page's.
std::size_t QueueOf(DecodePriority priority) { return priority == DecodePriority::kClickedFile ? 0 : 1; }

// Decoders kept ready that a lane leaves to the other: a page's pictures always
// leave one for the file the user clicks next.
constexpr std::size_t kLeftForClicks[2] = {0, 1};

// The job that tests a fresh decoder with a sound picture like the job's own
// (SoundPicture.h), through the same mode of decoding where it is a picture file's.
DecodeJob SoundPictureJob(const DecodeJob& request, const SoundPicture& sound) {
  DecodeJob probe;
  probe.mode = request.mode == DecodeMode::kPagePicture ? DecodeMode::kPagePicture : DecodeMode::kImage;
  probe.imageType = sound.imageType;
  probe.bytes = sound.bytes;
  probe.limits = request.limits;
  return probe;
}

// The part of a job's deadline its road may take: the rest is for the file's copy
// before it and for its view to show the verdict, beside a busy processor too.
ULONGLONG RoadMilliseconds(std::uint32_t deadline) { return deadline - std::min<std::uint32_t>(3000, deadline / 4); }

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
      starter_([this] { KeepDecoders(); }),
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
  working_.clear();
  ready_.clear();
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
  if (const DWORD wanted = wantedId_.load(); wanted != 0) return wanted;
  std::lock_guard<std::mutex> lock(mutex_);
  return ready_.empty() ? 0 : ready_.front()->Id();
}

DecodeJobId DecoderService::Enqueue(DecodeJob request, HWND window, UINT message, bool waited) {
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  job->window = window;
  job->message = message;
  if (waited) job->ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool startWanted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job->id = nextId_++;
    jobs_[job->id] = job;
    queues_[QueueOf(job->request.priority)].push_back(job);
    lastJobAt_ = ::GetTickCount64();
    // A job is what a decoder is kept for.
    startWanted = !warm_;
    warm_ = true;
  }
  ::SetEvent(wake_);
  if (startWanted) ::SetEvent(starterWake_);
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

DecodeResult DecoderService::Wait(DecodeJobId id, HANDLE stopEvent, const std::atomic<bool>* stopFlag,
                                  ULONGLONG milliseconds) {
  const ULONGLONG since = ::GetTickCount64();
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
        (stopFlag != nullptr && stopFlag->load(std::memory_order_acquire)) ||
        (milliseconds != kWaitsOn && ::GetTickCount64() - since >= milliseconds)) {
      Cancel(id);
      return Stopped();
    }
  }
}

DecodeResult DecoderService::Decode(DecodeJob job, HANDLE stopEvent, const std::atomic<bool>* stopFlag,
                                    ULONGLONG milliseconds) {
  if ((stopEvent != nullptr && ::WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0) ||
      (stopFlag != nullptr && stopFlag->load(std::memory_order_acquire)))
    return Stopped();
  return Wait(Submit(std::move(job)), stopEvent, stopFlag, milliseconds);
}

void DecoderService::Cancel(DecodeJobId id) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = jobs_.find(id);
    if (found == jobs_.end()) return;
    Job& job = *found->second;
    job.cancelled = true;
    if (job.ended != nullptr) ::SetEvent(job.ended);
    // A queued job is passed over when its turn comes; the rest is forgotten now.
    jobs_.erase(found);
  }
  // The next job need not wait for this one.
  ::SetEvent(wake_);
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

std::shared_ptr<DecoderService::Job> DecoderService::NextJob(std::size_t lane) {
  auto& queue = queues_[lane];
  while (!queue.empty() && queue.front()->cancelled) queue.pop_front();
  return queue.empty() ? nullptr : queue.front();
}

void DecoderService::Serve() {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ending_) return;
    }
    bool started = false;
    jobWaitsForDecoder_ = false;
    for (std::size_t lane = 0; lane < std::size(queues_); ++lane) started = StartNextJob(lane) || started;
    if (started) continue;
    // Looked at every 15 ms while decoders work, and at once when one answers or
    // falls, or a job comes or goes.
    std::vector<HANDLE> waits{wake_};
    for (const Working& work : working_) {
      waits.push_back(work.decoder->Answered());
      waits.push_back(work.decoder->Process());
    }
    // A job waiting for a decoder is looked at often, for its road's end; the
    // decoders kept ready are asked now and then whether they are there.
    ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE,
                             !working_.empty() ? 15 : jobWaitsForDecoder_ ? 50 : 250);
    LookAtWork();
    AskReadyDecoders();
  }
}

bool DecoderService::StartNextJob(std::size_t lane) {
  std::shared_ptr<Job> job;
  std::unique_ptr<DecoderProcess> decoder;
  bool noDecoder = false;
  std::string noDecoderWhy;
  bool startWanted = false;
  bool lostOneNow = false;  // a decoder was lost to the job since it was last looked at
  bool probe = false;
  ULONGLONG roadLeft = 0;
  // Decoders given up here, ended once the lock is left.
  std::vector<std::unique_ptr<DecoderProcess>> retired;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    laneWaits_[lane] = false;
    // One wanted job a lane at a time; those no longer wanted may still work on.
    for (const Working& work : working_)
      if (!work.job->cancelled && QueueOf(work.job->request.priority) == lane) return false;
    job = NextJob(lane);
    if (job == nullptr) return false;
    const ULONGLONG now = ::GetTickCount64();
    if (job->lostSince == 0) {
      job->lostSince = now;
      job->roadEnds = now + RoadMilliseconds(job->request.limits.milliseconds);
      job->startsEndedEarlySeen = startsEndedEarly_;
    }
    // A decoder kept ready may have ended meanwhile (fallen, or ended from outside
    // before the job reached it): it is made anew, and counts as one the job lost.
    for (auto kept = ready_.begin(); kept != ready_.end();) {
      if (!(*kept)->Ended()) {
        ++kept;
        continue;
      }
      retired.push_back(std::move(*kept));
      kept = ready_.erase(kept);
      ++job->decodersEndedReady;
      lostOneNow = true;
      startWanted = true;
    }
    probe = job->wantsProbe;
    if (job->wantsFreshDecoder && ready_.size() > kLeftForClicks[lane]) {
      // After a fall, only a decoder that has decoded nothing else: the ones that
      // have give way, so that one is started for the job at once.
      const auto fresh = std::find_if(ready_.begin(), ready_.end(), [](const auto& kept) { return kept->Fresh(); });
      if (fresh != ready_.end()) {
        std::rotate(ready_.begin(), fresh, std::next(fresh));
      } else {
        for (auto& kept : ready_) retired.push_back(std::move(kept));
        ready_.clear();
      }
    }
    if (ready_.size() <= kLeftForClicks[lane]) {
      startWanted = true;
      // None ready: one is asked for, and the job waits for it, unless starts fail.
      // A decoder ended before it was ready, or once ready, is made anew; only
      // several that end so while the job waits tell that none can run here.
      if (!job->waitsForDecoder) {
        job->waitsForDecoder = true;
        job->startsSeen = startsEnded_;
        job->waitingSince = now;
      } else if (startsEnded_ != job->startsSeen) {
        // None is ready, so the starts that ended since gave it none.
        lostOneNow = true;
        job->startsSeen = startsEnded_;
        // A start that took too long (a busy machine) is tried once more for the job.
        if (lastStartFailure_ == DecoderStartFailure::kTimedOut) ++job->failedStarts;
        if (lastStartFailure_ == DecoderStartFailure::kNoProgram)
          noDecoderWhy = "its decoder could not be started";
        else if (job->failedStarts >= 2)
          noDecoderWhy = "its decoder did not start in time";
      }
      // Judged as a decoder is lost, never on the clock alone: once decoders are
      // left alone, a start that comes slowly is waited for (up to the bounds below).
      if (noDecoderWhy.empty() && lostOneNow) noDecoderWhy = WhyDecodersLost(*job);
      // However long a start itself takes to come back (under Wine, making a process
      // beside a busy processor has taken a minute), the job waits no longer than
      // this, nor past its road's end.
      if (noDecoderWhy.empty() && now - job->waitingSince >= kLongestWaitForDecoder)
        noDecoderWhy = "its decoder did not start in time";
      if (noDecoderWhy.empty() && now >= job->roadEnds) noDecoderWhy = WhyRoadEnded(*job);
      noDecoder = !noDecoderWhy.empty();
      jobWaitsForDecoder_ = jobWaitsForDecoder_ || !noDecoder;
      laneWaits_[lane] = !noDecoder;
      laneRoadEnds_[lane] = job->roadEnds;
      if (!noDecoder) {
        warm_ = true;
        job = nullptr;
      } else {
        queues_[lane].pop_front();
      }
    } else {
      queues_[lane].pop_front();
      decoder = std::move(ready_.front());
      ready_.pop_front();
      // The clicked file's job took the last decoder ready: should that one not take
      // it (held), the replacement is already on its way.
      if (lane == 0 && ready_.empty()) {
        readyLost_ = true;
        startWanted = true;
      }
      ++atWork_;
      roadLeft = job->roadEnds > now ? job->roadEnds - now : 1;
    }
  }
  retired.clear();
  if (startWanted) ::SetEvent(starterWake_);
  if (job == nullptr) return false;
  DecodeJob& request = job->request;
  if (noDecoder) {
    Finish(job, NoDecoder(std::move(noDecoderWhy)));
    return true;
  }
  std::optional<DecodeResult> refused;
  if (!request.path.empty() && !ReadFileBytes(std::filesystem::path(request.path), kLargestFile, request.bytes)) {
    refused = DecodeResult();
    refused->failure = DecodeFailure::kDamaged;
    Keep(std::move(decoder));
  } else {
    // The decoder is tested with a sound picture of the picture's kind and size.
    std::shared_ptr<const SoundPicture> sound;
    if (probe)
      sound = std::make_shared<SoundPicture>(SoundPictureLike(
          request.bytes, request.mode == DecodeMode::kImage ? request.imageType : 0, request.limits.mostPixelBytes,
          kLargestFile));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->startedAt = ::GetTickCount64();
    }
    wantedId_ = decoder->Id();
    ++jobsStarted_;
    const auto milliseconds = static_cast<std::uint32_t>(std::min<ULONGLONG>(roadLeft, 0xFFFFFFFFull));
    refused = decoder->Begin(sound != nullptr ? SoundPictureJob(request, *sound) : request, milliseconds);
    // A file's bytes are read again should the job go to another decoder; bytes
    // given are kept for that until the job ends.
    if (!request.path.empty()) request.bytes = {};
    if (refused)
      Keep(std::move(decoder));
    else
      working_.push_back({std::move(decoder), job, std::move(sound)});
  }
  if (refused) {
    wantedId_ = 0;
    if (!refused->decoderEnded || !Retry(job, *refused)) Finish(job, std::move(*refused));
  }
  return true;
}

void DecoderService::LookAtWork() {
  for (auto work = working_.begin(); work != working_.end();) {
    bool unwanted = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      unwanted = ending_ || (work->job->cancelled && ::GetTickCount64() - work->job->startedAt >= kUnwantedMilliseconds);
    }
    std::optional<DecodeResult> ended;
    if (unwanted) {
      // Ended past its moment: another decoder takes the next job.
      work->decoder->Stop();
      ended = DecodeResult();
      ended->stopped = true;
    } else {
      ended = work->decoder->Look();
    }
    if (!ended) {
      ++work;
      continue;
    }
    if (wantedId_ == work->decoder->Id()) wantedId_ = 0;
    // What the fresh decoder made of the sound picture: only its pixels prove it sound.
    const bool probeAnswered = work->sound != nullptr && !ended->stopped && !ended->decoderEnded &&
                               ended->failure != DecodeFailure::kTooMuchWork;
    if (probeAnswered && ended->failure == DecodeFailure::kNone &&
        ShowsSoundPicture(*work->sound, ended->pixels.Width(), ended->pixels.Height(), ended->pixels.Data())) {
      // The decoder is sound, so the picture that made two fall, the second started
      // for it alone, is the cause.
      Finish(work->job, std::move(work->job->fellResult));
    } else if (probeAnswered || (work->sound != nullptr && ended->decoderFell)) {
      // It fell over the sound picture too, or answered it wrong: the decoder is
      // broken, not the picture.
      if (ended->decoderFell) ++decodersFallen_;
      work->decoder->Stop();
      DecodeResult broken = NoDecoder("its decoders fail on every picture, a sound one too");
      broken.decoderEnded = broken.decoderFell = true;
      Finish(work->job, std::move(broken));
    } else if (std::string why = ended->failure == DecodeFailure::kTooMuchWork && !ended->stopped
                                     ? WhyRoadEndedAfterLosses(*work->job)
                                     : std::string();
               !why.empty()) {
      // The road ended in this decoder, its time spent on decoders lost: nothing
      // is known of the picture.
      Finish(work->job, NoDecoder(std::move(why)));
    } else if (!ended->decoderEnded || !Retry(work->job, *ended)) {
      Finish(work->job, std::move(*ended));
    }
    Keep(std::move(work->decoder));
    work = working_.erase(work);
  }
}

void DecoderService::Keep(std::unique_ptr<DecoderProcess> decoder) {
  const bool kept = !decoder->Ended() && decoder->PrivateBytes() <= kMostIdleBytes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (atWork_ > 0) --atWork_;
    if (kept) ready_.push_back(std::move(decoder));
  }
  // A decoder ended, or replaced for what it holds, is made anew.
  if (!kept) ::SetEvent(starterWake_);
}

void DecoderService::KeepDecoders() {
  const ProgramActivity activity;
  // The starts under way, each on a thread of its own (DecoderStart.h).
  std::vector<std::shared_ptr<DecoderStart>> starts;
  for (;;) {
    // The starts that ended hand their decoders over.
    bool ended = false;
    for (auto start = starts.begin(); start != starts.end();) {
      if (!(*start)->Ended()) {
        ++start;
        continue;
      }
      DecoderStartFailure failure = DecoderStartFailure::kNone;
      std::unique_ptr<DecoderProcess> started = (*start)->Take(failure);
      start = starts.erase(start);
      std::lock_guard<std::mutex> lock(mutex_);
      ++startsEnded_;
      lastStartFailure_ = failure;
      if (failure == DecoderStartFailure::kEnded) {
        ++startsEndedEarly_;
        lastStartEndedAt_ = ::GetTickCount64();
      }
      if (started != nullptr) {
        ++decodersStarted_;
        readyLost_ = false;
        ready_.push_back(std::move(started));
      } else if (failure != DecoderStartFailure::kNotWanted) {
        // No start is tried again until a job asks for a decoder.
        warm_ = false;
      }
      ended = true;
    }
    if (ended) ::SetEvent(wake_);
    // A start under way for less than a moment is waited for; one that takes longer
    // may be held (a stop signal), and another is begun beside it.
    const ULONGLONG now = ::GetTickCount64();
    std::size_t coming = 0;
    ULONGLONG youngest = kStartPatienceMilliseconds;
    for (const auto& start : starts)
      if (const ULONGLONG age = now - start->Since(); age < kStartPatienceMilliseconds) {
        ++coming;
        youngest = std::min(youngest, age);
      }
    DWORD wait = INFINITE;
    bool jobWaits = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (ending_) {
        for (const auto& start : starts) start->Abandon();
        return;
      }
      // One is always kept ready for the file the user clicks next, whatever a page
      // keeps at work; and one kept ready that was lost, or taken last by the
      // clicked file's job, is made anew at once.
      jobWaits = (laneWaits_[0] && ready_.size() <= kLeftForClicks[0]) ||
                 (laneWaits_[1] && ready_.size() <= kLeftForClicks[1]) ||
                 (ready_.empty() && readyLost_);
      const std::size_t kept = ready_.size() + atWork_ + starts.size();
      if (warm_ && jobWaits) {
        // Made at once, unless one begun less than a moment ago is coming; beside
        // one that takes longer only while the job has the time for another start.
        bool roadLeft = !laneWaits_[0] && !laneWaits_[1];
        for (std::size_t lane = 0; lane < std::size(laneWaits_); ++lane)
          roadLeft = roadLeft || (laneWaits_[lane] && laneRoadEnds_[lane] > now + kStartPatienceMilliseconds);
        wait = coming > 0                       ? static_cast<DWORD>(kStartPatienceMilliseconds - youngest)
               : starts.empty() || roadLeft ? 0
                                            : INFINITE;
      } else if (warm_ && (kept < kDecoders || (ready_.empty() && starts.empty()))) {
        // Made at once where none is left; else once no job has come for a while, so
        // that the copy of the program's memory a start takes never holds the window
        // while the user browses.
        const ULONGLONG quiet = now - lastJobAt_;
        wait = kept == 0 || quiet >= kQuietMilliseconds ? 0 : static_cast<DWORD>(kQuietMilliseconds - quiet);
      }
      // One that ended as it started is not started again at once.
      const ULONGLONG sinceEnded = now - lastStartEndedAt_;
      if (wait != INFINITE && lastStartFailure_ == DecoderStartFailure::kEnded && sinceEnded < kPauseAfterStartEnded)
        wait = std::max<DWORD>(wait, static_cast<DWORD>(kPauseAfterStartEnded - sinceEnded));
      if (starts.size() >= kMostStarts) wait = INFINITE;
    }
    if (wait != 0) {
      // Woken by news, or a start that ends.
      std::vector<HANDLE> waits{starterWake_};
      for (const auto& start : starts) waits.push_back(start->EndedEvent());
      ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, wait);
      continue;
    }
    // A decoder kept in reserve waits until the program is quiet; one a job waits
    // for is made at once.
    if (!jobWaits && !activity.Quiet(starterWake_)) continue;
    starts.push_back(DecoderStart::Begin(program_, jobObject_, kStartMilliseconds));
  }
}

bool DecoderService::Retry(const std::shared_ptr<Job>& job, DecodeResult& result) {
  ++decodersFallen_;
  bool fellTwice = false, endedAgainAndAgain = false;
  std::string lostWhy;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (job->cancelled || ending_) return false;
    if (result.decoderFell) {
      // The second fall is on a decoder that had nothing but this picture.
      fellTwice = ++job->decodersFell >= 2;
      job->wantsFreshDecoder = true;
    } else {
      ++job->decodersEndedUnder;
      lostWhy = WhyDecodersLost(*job);
      endedAgainAndAgain = !lostWhy.empty();
    }
    if (fellTwice) {
      // Damaged only once a fresh decoder has proven sound on a sound picture.
      result.pixels.Reset();
      result.failure = DecodeFailure::kEndedDecoders;
      result.detail = "it made its decoder fail, and then one started for it alone";
      job->fellResult = std::move(result);
      job->wantsProbe = true;
    }
    if (!endedAgainAndAgain) {
      job->waitsForDecoder = false;
      job->failedStarts = 0;
      queues_[QueueOf(job->request.priority)].push_front(job);
      return true;
    }
  }
  result.pixels.Reset();
  result.failure = DecodeFailure::kNoDecoderRunning;
  result.noDecoder = true;
  result.detail = std::move(lostWhy);
  return false;
}

std::string DecoderService::WhyRoadEndedAfterLosses(const Job& job) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const bool lost = job.decodersFell > 0 || startsEndedEarly_ != job.startsEndedEarlySeen ||
                    job.decodersEndedReady > 0 || job.decodersEndedUnder > 0;
  return lost ? WhyRoadEnded(job) : std::string();
}

std::string DecoderService::WhyRoadEnded(const Job& job) const {
  const std::uint64_t endedStarting = startsEndedEarly_ - job.startsEndedEarlySeen;
  const std::uint64_t lost = endedStarting + job.decodersEndedReady + job.decodersEndedUnder;
  if (job.decodersFell > 0) return "its decoder failed, and no other could be had in time";
  if (lost == 0) return "its decoder did not start in time";
  if (lost == 1) return "its decoder ended, and no other could be had in time";
  if (lost == endedStarting) return "its decoder ended each time it was started";
  if (lost == job.decodersEndedUnder) return "its decoders were ended from outside again and again";
  return "its decoders ended again and again before it was decoded";
}

DecodeResult DecoderService::NoDecoder(std::string why) {
  DecodeResult result;
  result.noDecoder = true;
  result.failure = DecodeFailure::kNoDecoderRunning;
  result.detail = std::move(why);
  return result;
}

void DecoderService::AskReadyDecoders() {
  std::vector<std::unique_ptr<DecoderProcess>> gone;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto kept = ready_.begin(); kept != ready_.end();) {
      if ((*kept)->Ping()) {
        ++kept;
        continue;
      }
      // Ended, or alive yet answering nothing (held): made anew at once.
      gone.push_back(std::move(*kept));
      kept = ready_.erase(kept);
      readyLost_ = true;
    }
  }
  if (!gone.empty()) ::SetEvent(starterWake_);
}

std::string DecoderService::WhyDecodersLost(const Job& job) const {
  const std::uint64_t endedStarting = startsEndedEarly_ - job.startsEndedEarlySeen;
  const std::uint64_t lost = endedStarting + job.decodersEndedReady + job.decodersEndedUnder;
  if (lost < kMostStartsEnded || ::GetTickCount64() - job.lostSince < kLongestWaitForStartsEnding) return {};
  if (lost == endedStarting) return "its decoder ended each time it was started";
  if (lost == job.decodersEndedUnder) return "its decoders were ended from outside again and again";
  return "its decoders ended again and again before it was decoded";
}

void DecoderService::Finish(const std::shared_ptr<Job>& job, DecodeResult result) {
  std::lock_guard<std::mutex> lock(mutex_);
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
