// The picture decoder as a service: decoder processes (PelmoPictureDecoder.exe),
// started with the preview and kept warm, take the jobs of the program from two
// lanes, one wanted job a lane at a time: the clicked file's, and a page's visible
// pictures beside it. A page's pictures always leave one decoder ready for the
// clicked file's lane, so that no page, and no decoder start, stands between a click
// and its picture. Nobody waits on the window's thread: a window submits a job and gets
// its result as a posted message (the job's id in wParam), which it takes on its own
// thread; a worker thread submits and waits, with its stop event or flag.
//
// A picture is called damaged for ending decoders only on proof. A decoder that
// ends in the middle of a job is told by its exit status (IsDecoderFall): one that
// fell by itself may have fallen over the picture, or over what an earlier picture
// left in it, so the job goes once more, first in its queue, to a decoder started
// for it alone, and only a picture that makes that one fall too fails, for that
// reason (kEndedDecoders), once a fresh decoder has decoded a sound picture of the
// picture's kind and size made in the program (SoundPicture.h), its pixels checked:
// one that falls over that too, or answers it wrong, is broken, and the job fails
// for want of a decoder. A decoder ended from outside (the system's task list, a
// kill), or gone before it had the picture, says nothing of it: the job goes again
// as it was. Nor does one that ends before its job came, ready or starting: it is
// made anew. A job fails for want of a decoder (kNoDecoderRunning, never a verdict
// on the picture) only when the program cannot be started, its starts twice take
// too long, none is made for it within its bound (kLongestWaitForDecoder, from when
// it began to wait), or decoders end again and again, not of its doing, for a
// while: each one lost counts, however it ended (as it started, while kept ready
// for the job, or under it), from when the job first wanted one, and nothing the
// job goes through meanwhile starts that count anew (kMostStartsEnded,
// kLongestWaitForStartsEnding).
//
// Every job carries its deadline and memory bound. The deadline bounds the job's
// whole road, from when it first wants a decoder (waiting for starts, decoders
// lost, retries included), less a moment for its view to show the verdict: at its
// end the job fails, for want of a decoder where decoders were lost to it, else as
// too much work. A job past its deadline, or whose decoder holds more than its
// bound while it works (measured), ends that decoder; the job fails for that
// reason, and the next goes to another. A decoder that does not take its job at
// once (held: a stop signal, a debugger) is ended and another takes the job; those
// kept ready are asked every second whether they are there. A job no longer
// wanted is dropped before it starts; one that already works is left to finish
// for a moment (an ordinary picture is done by then) while the next job goes to
// the other decoder, and its decoder is ended past that moment.
//
// Two decoders are kept, both started with the preview: starting one is slow where
// the machine is busy (every step of a new process waits on the system's server,
// and the program's memory is copied; beside a busy loop on its core it took from a
// tenth of a second to twenty), so while the user browses a decoder ended is made
// anew only where none is left; else once no job has come for a while. A decoder
// no job waits for is started only while the program itself is quiet
// (ProgramActivity.h), never beside the file the user clicked as it loads, save
// one: where the clicked file's job takes the last decoder ready, another is begun
// at once, so that should that one not take the job (held), its replacement is on
// its way already rather than begun once the job comes back. Each
// start runs on a thread of its own (DecoderStart.h): a decoder held as it starts
// (a stop signal, a debugger) holds up no other, and where a job waits, a start
// that has not given a decoder within a moment has another begun beside it while
// the job has the time for one.
//
// The decoders live in a job object that ends them when the program's handle to it
// closes, also when the program itself is ended.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DecodeProtocol.h"
#include "SharedPixels.h"

namespace preview {

class DecoderProcess;
struct SoundPicture;

using DecodeJobId = std::uint64_t;
using DecodeGroupId = std::uint64_t;  // 0: a job of no group

// Which job goes first: the file the user clicked, then what a page shows.
enum class DecodePriority : std::uint8_t { kClickedFile = 0, kVisiblePicture = 1 };

struct DecodeLimits {
  std::uint64_t mostPixelBytes = 0;   // the pixels handed back
  std::uint64_t mostMemoryBytes = 0;  // the decoder's private bytes, measured while it works
  std::uint32_t milliseconds = 0;     // the deadline, from when the decoder takes the job
};

// Where a view draws a picture of kDrawnPicture (DecodeRequest tells how); of
// kPagePicture, `fit` is the box the page shows it in.
struct DrawnPictureGeometry {
  SIZE fit{0, 0};
  SIZE clip{0, 0};
  int dpiX = 96, dpiY = 96;
};

// Why a decoder's start gave none.
enum class DecoderStartFailure {
  kNone,
  kNoProgram,  // the program itself could not be started
  kTimedOut,   // it was not ready within the time given
  kEnded,      // its process ended before it was ready (its own fault, or ended from outside)
  kNotWanted,  // the start was no longer wanted
};

struct DecodeJob {
  DecodeMode mode = DecodeMode::kImage;
  int imageType = 0;               // kImage: the image views' format number (ImageFormat.h)
  std::vector<std::uint8_t> bytes;  // the picture's bytes, or
  std::wstring path;                // a file the service reads (at most kLargestFile of it)
  DecodeLimits limits;
  DecodePriority priority = DecodePriority::kClickedFile;
  DecodeGroupId group = 0;
  DrawnPictureGeometry drawn;  // kDrawnPicture
};

struct DecodeResult {
  DecodeFailure failure = DecodeFailure::kDamaged;
  bool stopped = false;    // nobody wanted it any more: no result
  bool noDecoder = false;  // no decoder could be had for it (kNoDecoderRunning)
  bool leftOut = false;    // part of the picture was left out (every n-th pixel, records)
  bool decoderEnded = false;  // its decoder ended in the middle of the job, by itself or from outside
  // Of those, whether it fell by itself (its exit status an error's, IsDecoderFall):
  // one ended from outside, or before it had the picture, says nothing of it.
  bool decoderFell = false;
  bool transparent = false;                   // kDrawnPicture
  int pictureWidth = 0, pictureHeight = 0;    // kDrawnPicture: its own size in pixels
  std::string detail;                         // why it failed, when the decoder could tell
  std::uint64_t mostPrivateBytes = 0;  // the decoder's private bytes at the last look
  SharedPixels pixels;
};

class DecoderService {
 public:
  // The file's first bytes read for a job given by path, at most: no preview copy is larger.
  static constexpr std::uint64_t kLargestFile = 64ull * 1024 * 1024;
  // How long a decoder may take to start before it is given up.
  static constexpr DWORD kStartMilliseconds = 20000;
  // How long after its start a job no longer wanted may go on, its decoder then
  // ended: an ordinary picture is done by then, even beside a busy loop (where it
  // took up to some 2 s); the next job goes to the other decoder meanwhile, and a
  // decoder made anew there costs more than a picture finished.
  static constexpr DWORD kUnwantedMilliseconds = 5000;
  // The decoders kept, and how long no job must have come before one is made anew
  // beside another.
  static constexpr std::size_t kDecoders = 2;
  static constexpr DWORD kQuietMilliseconds = 2000;
  // A decoder that holds more than this between jobs is replaced by a fresh one, so
  // that a job's bound is its own: a fresh decoder holds some 23 MB under Wine, and
  // gives back what a job took when it is done.
  static constexpr std::uint64_t kMostIdleBytes = 40ull << 20;
  // A job fails for want of a decoder once this many decoders were lost to it, not
  // by falling (a decoder that cannot run here, or decoders ended from outside as they
  // start, wait or work), and this long has passed since it first wanted one:
  // decoders ended from outside for a while are waited out.
  static constexpr std::uint64_t kMostStartsEnded = 4;
  static constexpr DWORD kLongestWaitForStartsEnding = 10000;
  // The longest a job waits for a decoder to be started for it, however long the
  // system takes to make the process: twice a start's own bound.
  static constexpr DWORD kLongestWaitForDecoder = 2 * kStartMilliseconds;
  // The pause before a start that follows one whose decoder ended as it started.
  static constexpr DWORD kPauseAfterStartEnded = 500;
  // How long a start may take before another is begun beside it where a job waits
  // for a decoder (each start runs on a thread of its own: one held, by a stop signal
  // or a debugger, holds up no other), and the most starts under way at once.
  static constexpr DWORD kStartPatienceMilliseconds = 1000;
  static constexpr std::size_t kMostStarts = 6;

  // The decoder beside the module that runs (PictureDecoderPath), or the one named.
  DecoderService();
  explicit DecoderService(std::wstring decoderProgram);
  // Ends the decoders; jobs not taken are dropped.
  ~DecoderService();
  DecoderService(const DecoderService&) = delete;
  DecoderService& operator=(const DecoderService&) = delete;

  // Starts the decoders now, if they are not there, so that the first job finds one.
  void Warm();

  // The result is posted to `window` as `message`, the job's id in wParam, and taken
  // there with Take. A window that goes first cancels its jobs.
  DecodeJobId Submit(DecodeJob job, HWND window, UINT message);
  // A job whose result is waited for with Wait.
  DecodeJobId Submit(DecodeJob job);
  // The result of a job that ended (after its message); none while it has not, or
  // for a job cancelled or taken before.
  std::optional<DecodeResult> Take(DecodeJobId id);
  // Waits, on a worker thread, for the job's result; a stopped result once
  // `stopEvent` (may be null) or `stopFlag` (may be null) is set, or `milliseconds`
  // have passed (waiting for a decoder included), the job cancelled.
  DecodeResult Wait(DecodeJobId id, HANDLE stopEvent, const std::atomic<bool>* stopFlag = nullptr,
                    ULONGLONG milliseconds = kWaitsOn);
  // Submit and Wait in one.
  DecodeResult Decode(DecodeJob job, HANDLE stopEvent, const std::atomic<bool>* stopFlag = nullptr,
                      ULONGLONG milliseconds = kWaitsOn);
  // A wait with no time of its own: the job's deadline and its decoder's start bound it.
  static constexpr ULONGLONG kWaitsOn = ~0ull;

  // The job is no longer wanted: dropped before it starts, its decoder ended if it
  // works on past a moment, its result (if any) forgotten. Nothing is posted for it
  // afterwards.
  void Cancel(DecodeJobId id);
  // A group for many jobs, cancelled at once (a page's pictures when it is left).
  DecodeGroupId NewGroup();
  void CancelGroup(DecodeGroupId group);

  // Jobs handed to a decoder so far, and decoders started.
  std::uint64_t JobsStarted() const { return jobsStarted_.load(); }
  std::uint64_t DecodersStarted() const { return decodersStarted_.load(); }
  // Decoders that ended in the middle of a job, by their own fault or ended from
  // outside, not by the service.
  std::uint64_t DecodersFallen() const { return decodersFallen_.load(); }
  // The decoder that works on the wanted job, else the one that takes the next; 0
  // when none is there.
  DWORD DecoderProcessId() const;

 private:
  struct Job;
  // A decoder at work, and its job.
  struct Working {
    std::unique_ptr<DecoderProcess> decoder;
    std::shared_ptr<Job> job;
    // The sound picture it decodes for the job (SoundPictureJob), if it does.
    std::shared_ptr<const SoundPicture> sound;
  };
  void Serve();
  void KeepDecoders();
  // Hands the next wanted job of the lane (0 the clicked file's, 1 a page's) to a
  // decoder kept ready, when no wanted job of the lane works; true when a job was
  // taken from the queue (started, or ended at once).
  bool StartNextJob(std::size_t lane);
  // Looks at every decoder at work; their ended jobs finished.
  void LookAtWork();
  // Asks the decoders kept ready whether they are there; those that do not answer
  // are ended and made anew.
  void AskReadyDecoders();
  std::shared_ptr<Job> NextJob(std::size_t lane);
  void Finish(const std::shared_ptr<Job>& job, DecodeResult result);
  // A job whose decoder ended under it: queued again, first (true), for a decoder
  // started for it alone where the decoder fell; else its result says why not: it
  // made two fall, or decoders are ended under it again and again.
  bool Retry(const std::shared_ptr<Job>& job, DecodeResult& result);
  // Why the job fails for want of a decoder once it has lost decoders again and
  // again, not of its doing, for a while; empty while it has not. Under the lock.
  std::string WhyDecodersLost(const Job& job) const;
  // Why a job whose road has ended fails for want of a decoder. Under the lock.
  std::string WhyRoadEnded(const Job& job) const;
  // The same where the job lost decoders on its road, else empty (its own decoder
  // took its time).
  std::string WhyRoadEndedAfterLosses(const Job& job) const;
  static DecodeResult NoDecoder(std::string why);
  // A decoder done with its job, kept when it still runs and holds little.
  void Keep(std::unique_ptr<DecoderProcess> decoder);
  DecodeJobId Enqueue(DecodeJob job, HWND window, UINT message, bool waited);

  const std::wstring program_;
  HANDLE wake_;         // auto-reset: the service thread has something to look at
  HANDLE starterWake_;  // auto-reset: the starting thread has something to look at
  HANDLE jobObject_;    // ends the decoders with the program

  mutable std::mutex mutex_;
  std::map<DecodeJobId, std::shared_ptr<Job>> jobs_;  // queued, at work and ended but not taken
  std::deque<std::shared_ptr<Job>> queues_[2];        // by priority
  DecodeJobId nextId_ = 1;
  DecodeGroupId nextGroup_ = 1;
  bool warm_ = false;  // decoders are kept once one was wanted
  bool laneWaits_[2] = {false, false};  // the lane's next job waits for a decoder to be started
  ULONGLONG laneRoadEnds_[2] = {0, 0};   // and when its road ends
  // A decoder kept ready was lost, or the clicked file's job took the last one: made anew at once.
  bool readyLost_ = false;
  bool ending_ = false;
  std::deque<std::unique_ptr<DecoderProcess>> ready_;  // decoders kept ready
  std::size_t atWork_ = 0;                             // decoders at work
  ULONGLONG lastJobAt_ = 0;                            // when the last job came
  std::uint64_t startsEnded_ = 0;  // starts that ended, ready or not
  // Why the last start gave no decoder (none: it gave one), and the starts whose
  // decoder's process ended before it was ready.
  DecoderStartFailure lastStartFailure_ = DecoderStartFailure::kNone;
  std::uint64_t startsEndedEarly_ = 0;
  ULONGLONG lastStartEndedAt_ = 0;

  std::vector<Working> working_;  // the service thread's alone
  bool jobWaitsForDecoder_ = false;  // the service thread's alone: the next job waits for a start
  std::atomic<std::uint64_t> jobsStarted_{0}, decodersStarted_{0}, decodersFallen_{0};
  std::atomic<DWORD> wantedId_{0};  // the decoder at work on the wanted job
  std::thread starter_;
  std::thread thread_;
};

// The folder's PelmoPictureDecoder.exe of the module that runs (the program, or a
// test beside which it was copied).
std::wstring PictureDecoderPath();

}  // namespace preview
