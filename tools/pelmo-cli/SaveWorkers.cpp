#include "SaveWorkers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "SaveWorkerReport.h"
#include "StopSignals.h"
#include "listing/ResultRows.h"

namespace cli {
namespace {

constexpr unsigned kDefaultWorkers = 4;
constexpr unsigned kMostWorkers = 16;
// The signal by which a worker is told the save was stopped.
constexpr int kWorkerStopSignal = SIGUSR1;

// A child forked from a process of several threads holds whatever locks those
// held at the fork.
bool OnlyThreadOfProcess() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return false;
  int threads = 0;
  while (const dirent* entry = ::readdir(tasks)) threads += entry->d_name[0] != '.' ? 1 : 0;
  ::closedir(tasks);
  return threads == 1;
}

// A file only in memory, for what a worker writes and hands back; -1 when none can be had.
int MemoryFile(const char* name) { return ::memfd_create(name, MFD_CLOEXEC); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string bytes;
  char block[65536];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, block, sizeof block, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(block, static_cast<size_t>(got));
    at += got;
  }
}

struct Worker {
  size_t First = 0;  // its run of top folders: [First, End)
  size_t End = 0;
  pid_t Pid = -1;    // -1: not started; its folders are saved here
  int Out = -1, Err = -1, Report = -1;
  bool Ended = false;
  int Status = 0;
  ~Worker() {
    for (const int fd : {Out, Err, Report}) {
      if (fd >= 0) ::close(fd);
    }
  }
};

// Runs of consecutive top folders of about equal weight, one per worker.
std::vector<std::pair<size_t, size_t>> SplitByWeight(const std::vector<TopFolder>& folders, size_t count,
                                                     unsigned workers) {
  uint64_t total = 0;
  for (size_t i = 0; i < count; ++i) total += folders[i].Weight + 1;
  std::vector<std::pair<size_t, size_t>> runs;
  uint64_t done = 0;
  size_t first = 0;
  for (size_t i = 0; i < count; ++i) {
    done += folders[i].Weight + 1;
    const size_t left = count - (i + 1);
    const uint64_t share = total * (runs.size() + 1) / workers;
    if (left == 0 || (runs.size() + 1 < workers && done >= share)) {
      runs.emplace_back(first, i + 1);
      first = i + 1;
    }
  }
  return runs;
}

// The worker's side: saves its folders, each into a tally of its own, and
// writes what became of them; never returns.
[[noreturn]] void RunWorker(engine::EngineContext& ctx, engine::SaveSession& session,
                            const std::vector<TopFolder>& folders, const Worker& worker,
                            const std::function<void(const TopFolder&)>& saveFolder, const sigset_t& mask) {
  LeaveStopSignalsToParent(kWorkerStopSignal);
  ::sigprocmask(SIG_SETMASK, &mask, nullptr);
  if (::dup2(worker.Out, STDOUT_FILENO) < 0 || ::dup2(worker.Err, STDERR_FILENO) < 0) ::_exit(1);
  engine::ReadStatistics& reads = ctx.ReadStats;
  const uint64_t unreadableBefore = reads.UnreadableSectors.load();
  const uint64_t skippedBefore = reads.SkippedSectors.load();
  const int32_t processedBefore = ctx.SaveControl.FilesProcessed.load();
  SaveWorkerReport report;
  size_t next = worker.First;
  session.Tally = {};
  engine::RunSave(ctx, session, [&] {
    for (; next < worker.End; ++next) {
      saveFolder(folders[next]);
      report.Folders.push_back(std::move(session.Tally));
      session.Tally = {};
    }
  });
  // A walk that could not go on left its folder's tally where it was.
  if (next < worker.End) report.Folders.push_back(std::move(session.Tally));
  report.UnreadableAdded = reads.UnreadableSectors.load() - unreadableBefore;
  report.SkippedAdded = reads.SkippedSectors.load() - skippedBefore;
  report.UnreadableRanges = reads.UnreadableSet.Ranges();
  report.SkippedRanges = reads.SkippedSet.Ranges();
  report.FilesProcessed = static_cast<uint64_t>(ctx.SaveControl.FilesProcessed.load() - processedBefore);
  report.Stopped =
      engine::SaveStopRequested(ctx) || (!report.Folders.empty() && !report.Folders.back().CouldNotGoOn.empty());
  std::fflush(nullptr);
  // Nothing of the engine's state is released: the parent still owns it all.
  ::_exit(WriteAll(worker.Report, EncodeSaveWorkerReport(report)) ? 0 : 1);
}

// Waits for every worker, passing a stop on to those still saving.
void WaitForWorkers(engine::EngineContext& ctx, std::vector<Worker>& workers) {
  sigset_t childEnded;
  sigemptyset(&childEnded);
  sigaddset(&childEnded, SIGCHLD);
  bool stopPassedOn = false;
  for (;;) {
    bool running = false;
    for (Worker& worker : workers) {
      if (worker.Pid < 0 || worker.Ended) continue;
      const pid_t ended = ::waitpid(worker.Pid, &worker.Status, WNOHANG);
      if (ended == worker.Pid || (ended < 0 && errno != EINTR)) {
        worker.Ended = true;
        if (ended < 0) worker.Status = -1;
      } else {
        running = true;
      }
    }
    if (!running) return;
    if (!stopPassedOn && engine::SaveStopRequested(ctx)) {
      for (const Worker& worker : workers) {
        if (worker.Pid >= 0 && !worker.Ended) ::kill(worker.Pid, kWorkerStopSignal);
      }
      stopPassedOn = true;
    }
    // A stop signal to this process ends the wait early (EINTR) as a child's end does.
    const timespec aWhile{0, 20'000'000};
    ::sigtimedwait(&childEnded, nullptr, &aWhile);
  }
}

void PassOn(int from, int to) {
  const std::string bytes = ReadAll(from);
  WriteAll(to, bytes);
}

void AddRanges(engine::SectorRanges& set, const std::vector<std::pair<uint64_t, uint64_t>>& ranges) {
  for (const auto& [first, end] : ranges) set.Add(first, end - first);
}

}  // namespace

unsigned SaveWorkersWanted() {
  const char* value = std::getenv("PELMO_CLI_SAVE_WORKERS");
  // More workers than cores only wait for one.
  if (value == nullptr || *value == '\0') return std::clamp(std::thread::hardware_concurrency(), 1u, kDefaultWorkers);
  char* end = nullptr;
  const unsigned long wanted = std::strtoul(value, &end, 10);
  if (*end != '\0' || wanted == 0) return 1;
  return static_cast<unsigned>(std::min<unsigned long>(wanted, kMostWorkers));
}

size_t SaveTopFoldersInWorkers(engine::EngineContext& ctx, engine::SaveSession& session, const std::u16string& target,
                               const std::vector<TopFolder>& folders,
                               const std::function<void(const TopFolder&)>& saveFolder, unsigned workers) {
  if (workers < 2 || folders.size() < 2 || !OnlyThreadOfProcess()) return 0;
  // The top folders are made in the walk's order, each noting into a tally of
  // its own what making it recorded; the run ends before one that cannot be
  // made here or that an earlier entry already made (two entries of one folder
  // save into one place, which only the walk's order decides).
  std::vector<engine::SaveTally> made;
  std::vector<std::u16string> paths;
  for (const TopFolder& folder : folders) {
    if (engine::SaveStopRequested(ctx)) break;
    engine::SaveTally piece;
    std::swap(session.Tally, piece);
    const std::optional<std::u16string> path = engine::CreateSaveFolder(ctx, session, target, folder.Name, folder.Key);
    std::swap(session.Tally, piece);
    const bool again = path && std::find(paths.begin(), paths.end(), *path) != paths.end();
    if (!path || again) {
      // Making it recorded nothing: the walk's own call makes (or finds) it again.
      break;
    }
    made.push_back(std::move(piece));
    paths.push_back(*path);
  }
  const size_t count = made.size();

  std::vector<Worker> runs;
  if (count >= 2) {
    for (const auto& [first, end] : SplitByWeight(folders, count, workers)) {
      Worker& worker = runs.emplace_back();
      worker.First = first;
      worker.End = end;
    }
  } else if (count == 1) {
    runs.emplace_back().End = 1;
  }
  // Each worker starts from the engine's state as it is now. SIGCHLD is held
  // back so that the wait below wakes when a worker ends.
  sigset_t childEnded, before;
  sigemptyset(&childEnded);
  sigaddset(&childEnded, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &childEnded, &before);
  std::fflush(nullptr);
  if (runs.size() >= 2) {
    for (Worker& worker : runs) {
      worker.Out = MemoryFile("pelmo-save-out");
      worker.Err = MemoryFile("pelmo-save-err");
      worker.Report = MemoryFile("pelmo-save-report");
      if (worker.Out < 0 || worker.Err < 0 || worker.Report < 0) continue;
      const pid_t pid = ::fork();
      if (pid == 0) {
        // Whatever the worker throws, it never goes back into the caller's code.
        try {
          RunWorker(ctx, session, folders, worker, saveFolder, before);
        } catch (...) {
        }
        ::_exit(1);
      }
      worker.Pid = pid;  // -1 when it could not start: saved here instead
    }
  }
  WaitForWorkers(ctx, runs);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);

  // In the walk's order: each folder's making, then what its walk did.
  for (Worker& worker : runs) {
    if (worker.Pid < 0) {
      for (size_t i = worker.First; i < worker.End; ++i) {
        session.Tally.Append(std::move(made[i]));
        saveFolder(folders[i]);
      }
      continue;
    }
    std::fflush(nullptr);
    PassOn(worker.Out, STDOUT_FILENO);
    PassOn(worker.Err, STDERR_FILENO);
    const bool exited = worker.Status >= 0 && WIFEXITED(worker.Status) && WEXITSTATUS(worker.Status) == 0;
    std::optional<SaveWorkerReport> report =
        exited ? DecodeSaveWorkerReport(ReadAll(worker.Report)) : std::nullopt;
    for (size_t i = worker.First; i < worker.End; ++i) {
      session.Tally.Append(std::move(made[i]));
      if (report && i - worker.First < report->Folders.size()) {
        session.Tally.Append(std::move(report->Folders[i - worker.First]));
      }
    }
    if (!report) {
      // What it wrote below its folders is not known: the save is not reported whole.
      if (session.Tally.CouldNotGoOn.empty()) {
        const size_t others = worker.End - worker.First - 1;
        session.Tally.CouldNotGoOn =
            u"the save of " + paths[worker.First] +
            (others == 0 ? std::u16string() : u" and the " + engine::DecimalText(others) + u" folders after it") +
            u" ended without telling what it wrote";
      }
      ctx.SaveControl.StopRequested = 1;
      continue;
    }
    engine::ReadStatistics& reads = ctx.ReadStats;
    reads.UnreadableSectors += report->UnreadableAdded;
    reads.SkippedSectors += report->SkippedAdded;
    AddRanges(reads.UnreadableSet, report->UnreadableRanges);
    AddRanges(reads.SkippedSet, report->SkippedRanges);
    ctx.SaveControl.FilesProcessed += static_cast<int32_t>(report->FilesProcessed);
    // A worker that stopped ends the save, as its stop would end the walk.
    if (report->Stopped) ctx.SaveControl.StopRequested = 1;
  }
  return count;
}

}  // namespace cli
