// The picture decoder as a service: a decoder process (PelmoPictureDecoder.exe),
// started with the preview and kept warm, takes the jobs of the program one at a
// time from a queue, the clicked file's first, then a page's visible pictures.
// Nobody waits on the window's thread: a window submits a job and gets its result
// as a posted message (the job's id in wParam), which it takes on its own thread; a
// worker thread submits and waits, with its stop event or flag.
//
// Every job carries its deadline and memory bound. A job past its deadline, or whose
// decoder holds more than its bound while it runs (measured), ends the process; the
// job fails for that reason, and a fresh decoder takes the next job. A job no longer
// wanted is dropped before it starts; one that already runs is given a moment to
// finish (an ordinary picture takes less), then its decoder is ended too.
//
// Starting a decoder is slow where the machine is busy (every step of a new
// process waits on the system's server; beside a busy loop on its core it took
// from a tenth of a second to twenty), so a second decoder is kept ready while the
// first serves: the job after one that ended its decoder finds the next at once.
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

using DecodeJobId = std::uint64_t;
using DecodeGroupId = std::uint64_t;  // 0: a job of no group

// Which job goes first: the file the user clicked, then what a page shows.
enum class DecodePriority : std::uint8_t { kClickedFile = 0, kVisiblePicture = 1 };

struct DecodeLimits {
  std::uint64_t mostPixelBytes = 0;   // the pixels handed back
  std::uint64_t mostMemoryBytes = 0;  // the decoder's private bytes, measured while it works
  std::uint32_t milliseconds = 0;     // the deadline, from when the decoder takes the job
};

// Where a view draws a picture of kDrawnPicture (DecodeRequest tells how).
struct DrawnPictureGeometry {
  SIZE fit{0, 0};
  SIZE clip{0, 0};
  int dpiX = 96, dpiY = 96;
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
  bool noDecoder = false;  // the decoder's program could not be started
  bool leftOut = false;    // part of the picture was left out (every n-th pixel, records)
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
  // How long after its start a job no longer wanted may go on before its decoder
  // is ended: an ordinary picture is done by then, even beside a busy loop.
  static constexpr DWORD kUnwantedMilliseconds = 1000;
  // A decoder that holds more than this between jobs is replaced by a fresh one, so
  // that a job's bound is its own: a fresh decoder holds some 23 MB under Wine, and
  // gives back what a job took when it is done.
  static constexpr std::uint64_t kMostIdleBytes = 40ull << 20;

  // The decoder beside the module that runs (PictureDecoderPath), or the one named.
  DecoderService();
  explicit DecoderService(std::wstring decoderProgram);
  // Ends the decoders; jobs not taken are dropped.
  ~DecoderService();
  DecoderService(const DecoderService&) = delete;
  DecoderService& operator=(const DecoderService&) = delete;

  // Starts a decoder now, if none is ready, so that the first job finds it ready.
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
  // `stopEvent` (may be null) or `stopFlag` (may be null) is set, the job cancelled.
  DecodeResult Wait(DecodeJobId id, HANDLE stopEvent, const std::atomic<bool>* stopFlag = nullptr);
  // Submit and Wait in one.
  DecodeResult Decode(DecodeJob job, HANDLE stopEvent, const std::atomic<bool>* stopFlag = nullptr);

  // The job is no longer wanted: dropped before it starts, its decoder ended if it
  // runs on, its result (if any) forgotten. Nothing is posted for it afterwards.
  void Cancel(DecodeJobId id);
  // A group for many jobs, cancelled at once (a page's pictures when it is left).
  DecodeGroupId NewGroup();
  void CancelGroup(DecodeGroupId group);

  // Jobs handed to a decoder so far, and decoders started.
  std::uint64_t JobsStarted() const { return jobsStarted_.load(); }
  std::uint64_t DecodersStarted() const { return decodersStarted_.load(); }
  // The decoder that takes the next job (the one serving, else the one kept ready);
  // 0 when none is there.
  DWORD DecoderProcessId() const;

 private:
  struct Job;
  void Serve();
  void KeepOneReady();
  std::shared_ptr<Job> NextJob();
  void RunJob(const std::shared_ptr<Job>& job);
  // Makes the decoder serving one that runs (the one kept ready, waited for when it
  // is not yet); false when none could be had or the job is no longer wanted.
  bool TakeDecoder(const std::shared_ptr<Job>& job, bool& noDecoder);
  void DropDecoder();
  void Finish(const std::shared_ptr<Job>& job, DecodeResult result);
  DecodeJobId Enqueue(DecodeJob job, HWND window, UINT message, bool waited);

  const std::wstring program_;
  HANDLE wake_;         // auto-reset: the service thread has something to look at
  HANDLE starterWake_;  // auto-reset: the starting thread has something to look at
  HANDLE jobObject_;    // ends the decoders with the program

  std::mutex mutex_;
  std::map<DecodeJobId, std::shared_ptr<Job>> jobs_;  // queued, running and ended but not taken
  std::deque<std::shared_ptr<Job>> queues_[2];        // by priority
  DecodeJobId nextId_ = 1;
  DecodeGroupId nextGroup_ = 1;
  bool warm_ = false;     // decoders are kept once one was wanted
  bool ending_ = false;
  bool serving_ = false;  // a decoder serves
  bool busy_ = false;     // a job runs
  std::unique_ptr<DecoderProcess> ready_;  // the decoder kept ready
  std::uint64_t startsEnded_ = 0;      // starts that ended, ready or not
  bool lastStartHadNoProgram_ = false;  // the last that failed: the program could not be started

  std::unique_ptr<DecoderProcess> decoder_;  // the one serving: the service thread's alone
  std::atomic<std::uint64_t> jobsStarted_{0}, decodersStarted_{0};
  std::atomic<DWORD> servingId_{0}, readyId_{0};
  std::thread starter_;
  std::thread thread_;
};

// The folder's PelmoPictureDecoder.exe of the module that runs (the program, or a
// test beside which it was copied).
std::wstring PictureDecoderPath();

}  // namespace preview
