#pragma once
// What a save's worker process hands back to the process that started it
// (SaveWorkers.h): the tally of each folder it saved, in order, and what its
// reads of the source added to the read statistics. Carried as bytes through a
// file; a report cut short or malformed decodes to nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "copyout/SaveReport.h"

namespace cli {

struct SaveWorkerReport {
  // One tally per folder the worker was given, in its order; fewer when the
  // save could not go on.
  std::vector<engine::SaveTally> Folders;
  // Added to ReadStatistics' counters while the worker read.
  uint64_t UnreadableAdded = 0;
  uint64_t SkippedAdded = 0;
  // ReadStatistics' sets as the worker left them (SectorRanges::Ranges).
  std::vector<std::pair<uint64_t, uint64_t>> UnreadableRanges;
  std::vector<std::pair<uint64_t, uint64_t>> SkippedRanges;
  // Files the worker reported to the host (SaveControlRecord::FilesProcessed).
  uint64_t FilesProcessed = 0;
  // The worker's save was stopped (Stop, a full disk, a save that could not go on).
  bool Stopped = false;
};

std::string EncodeSaveWorkerReport(const SaveWorkerReport& report);
std::optional<SaveWorkerReport> DecodeSaveWorkerReport(std::string_view bytes);

}  // namespace cli
