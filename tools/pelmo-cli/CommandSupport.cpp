#include "CommandSupport.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ConsoleHost.h"
#include "ReadErrorReport.h"
#include "ResultSaving.h"
#include "SaveFolder.h"
#include "StopSignals.h"
#include "copyout/SaveReport.h"

namespace cli {

const char* FileSystemName(uint16_t code) {
  switch (code) {
    case engine::kFileSystemFat16: return "FAT16";
    case engine::kFileSystemFat32: return "FAT32";
    case engine::kFileSystemNtfs: return "NTFS";
    default: return "unknown";
  }
}

const char* FileSystemOption(uint16_t code) {
  switch (code) {
    case engine::kFileSystemFat16: return "fat16";
    case engine::kFileSystemNtfs: return "ntfs";
    default: return "fat32";
  }
}

std::string Counted(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string SizeText(uint64_t bytes) {
  constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  if (bytes < 1024) return Counted(bytes, "byte", "bytes");
  double value = static_cast<double>(bytes) / 1024;
  size_t unit = 0;
  while (value >= 1024 && unit + 1 < std::size(kUnits)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, value < 10 ? "%.1f %s" : "%.0f %s", value, kUnits[unit]);
  return text;
}

std::string ShellWord(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789/._-+,:@%") == std::string::npos;
  if (plain) return text;
  if (std::any_of(text.begin(), text.end(), IsControl)) {
    // Bash's $'...' takes the escapes a report shows, so the command stays one line and runs as shown.
    std::string quoted = "$'";
    for (char c : text) {
      if (IsControl(c)) {
        quoted += ControlEscape(c);
      } else {
        quoted += c == '\'' || c == '\\' ? std::string("\\") + c : std::string(1, c);
      }
    }
    return quoted + "'";
  }
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string SuggestedCommand(const std::string& command, const OutputChoice& output, bool keepDeletedOnly) {
  std::string line = "  " + command;
  if (output.List || !output.SaveFolder) line += " --list";
  if (output.SaveFolder) line += " --save " + ShellWord(*output.SaveFolder);
  if (output.SaveFolder && output.DeletedOnly && keepDeletedOnly) line += " --deleted-only";
  return line;
}

std::string HowToSave(const OutputChoice& output) {
  return output.List || output.SaveFolder ? "" : "\n(--save DIR saves what it finds into the folder DIR)";
}

void ChooseRangeOrWhole(ImageSession& session, uint16_t code, const RangeChoice& range) {
  const uint64_t start = range.Start.value_or(0);
  const uint64_t count = range.Count.value_or(session.SectorCount() > start ? session.SectorCount() - start : 0);
  if (count == 0) throw std::runtime_error("the range holds no sector of the image");
  session.ChooseRange(code, start, count);
}

namespace {

// The tally as the command line words it: the reasons the engine words for the
// window's settings name the option that chose them here.
engine::SaveTally InConsoleWords(engine::SaveTally tally) {
  for (engine::SkippedCount& counted : tally.SkippedByChoice) {
    if (counted.Why == engine::kSkippedLiveFile) counted.Why = u"not deleted; --deleted-only saves deleted files only";
  }
  return tally;
}

// The engine's sentence for the files a save ended before, on a line of its own.
std::string NotReachedLine(const engine::SaveTally& tally) {
  const std::u16string text = engine::NotReachedText(tally);
  return text.empty() ? std::string() : ForConsole(text) + "\n";
}

// "Ctrl+C" for INT, else the signal's name.
const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT: return "Ctrl+C";
#ifdef SIGHUP
    case SIGHUP: return "the signal HUP (as when its terminal closes)";
#endif
    default: return "the signal TERM";
  }
}

// Prints what the save did; true when every file was saved whole. The first line
// counts the files that are in the folder now, then every file the save handled
// in the one way it ended (the counts add up to the files found); a save that
// ended early says why and how many files it never reached; the report after it
// names every file that is not whole, skipped or renamed, however many.
bool ReportSave(const engine::SaveTally& tally, const std::string& folder, int stoppedBy) {
  const auto count = [](uint64_t value) { return static_cast<unsigned long long>(value); };
  // Files written whole but not given their names: only a save that had any says so.
  const std::string notNamed =
      tally.NotNamed == 0 ? std::string() : ", " + std::to_string(tally.NotNamed) + " whole but not given their names";
  // File Trace hits have their own outcome; other saves never have any.
  const std::string chosenSize = tally.ChosenMegabytes == 0 ? std::string()
                                 : std::to_string(tally.ChosenSize) + " at the chosen size of " +
                                       std::to_string(tally.ChosenMegabytes) + " MB, ";
  std::fprintf(stderr,
               "wrote %s into %s (%llu whole, %llu along a guessed layout, %s%llu with damage, %llu cut short%s; "
               "%llu overwritten, %llu failed, %llu skipped)\n",
               Counted(tally.Written(), "file", "files").c_str(), OnOneLine(folder).c_str(), count(tally.Saved),
               count(tally.LayoutGuessed), chosenSize.c_str(), count(tally.Damaged), count(tally.Partial),
               notNamed.c_str(), count(tally.Overwritten), count(tally.Failed), count(tally.Skipped));
  // A save that broke is told so even when a signal had come before.
  if (!tally.CouldNotGoOn.empty()) {
    std::fprintf(stderr, "The save could not go on: %s.\n%s", ForConsole(tally.CouldNotGoOn).c_str(),
                 NotReachedLine(tally).c_str());
  } else if (stoppedBy != 0) {
    std::fprintf(stderr, "The save was stopped by %s.\n%s", SignalName(stoppedBy), NotReachedLine(tally).c_str());
  }
  // Also a save of whole files names those skipped and those written under a new name.
  const std::u16string details = engine::SaveEndDetails(InConsoleWords(tally), SIZE_MAX);
  if (!details.empty()) std::fprintf(stderr, "%s\n", ForConsole(details).c_str());
  return tally.AllSaved() && stoppedBy == 0;
}

}  // namespace

// The volume the image begins with is told by its own boot sector; one an
// Extensive Scan found further in (on an image of a whole disk) by where it ends.
bool TellImageCutShort(ImageSession& session) {
  const engine::VolumeIdentity& volume = session.Volume();
  // One past the volume's last sector (EndSector is the last: the one reading of a
  // boot sector's layout, FatVolumeRegions, and NTFS's backup boot sector).
  const uint64_t readEnd = uint64_t{session.Context().ActiveVolume.EndSector} + 1;
  const auto sectors = [](uint64_t count) { return Counted(count, "sector", "sectors"); };
  std::string held;
  uint64_t missing = 0;
  if (volume.SectorsOnDevice) {
    const uint64_t there = *volume.SectorsOnDevice;
    held = " ends before its volume does: it holds the first " + SizeText(there * engine::kSectorSize) +
           " of the volume's " + SizeText(volume.VolumeSectors * engine::kSectorSize) + " (" + std::to_string(there) +
           " of " + sectors(volume.VolumeSectors) + ")";
    missing = volume.VolumeSectors - there;
  } else if (session.Context().RecoveryMode == engine::kModeExtensiveScan && readEnd > session.SectorCount()) {
    held = " ends before the volume read does: the volume reaches to sector " + std::to_string(readEnd) +
           ", the image holds " + sectors(session.SectorCount()) + " (" +
           SizeText(session.SectorCount() * engine::kSectorSize) + ")";
    missing = readEnd - session.SectorCount();
  } else {
    return false;
  }
  std::fprintf(stderr,
               "%s%s; the %s after its end are counted as unreadable, and files that reach past it cannot be saved "
               "whole\n",
               session.ImagePath().c_str(), held.c_str(), sectors(missing).c_str());
  return true;
}

std::optional<std::string> NoFilesInCutImage(ImageSession& session) {
  const engine::VolumeIdentity& volume = session.Volume();
  if (!volume.SectorsOnDevice || volume.FilesStart == 0 || *volume.SectorsOnDevice > volume.FilesStart) {
    return std::nullopt;
  }
  return "the image ends before the volume's folders and files begin (at sector " +
         std::to_string(volume.FilesStart) +
         ", after its FATs): no scan can find them in it, only in a copy that holds the whole volume";
}

int Deliver(ImageSession& session, const OutputChoice& output, const NothingFoundAdvice& advice) {
  engine::EngineContext& ctx = session.Context();
  if (output.List) {
    for (const ListedItem& item : ListResults(ctx)) std::printf("%s\n", FormatListedItem(item).c_str());
  }
  const bool cutShort = TellImageCutShort(session);
  const ResultCounts found = CountResults(ctx);
  std::fprintf(stderr, "found %s (%llu deleted), %s\n", Counted(found.Files, "file", "files").c_str(),
               static_cast<unsigned long long>(found.DeletedFiles),
               Counted(found.Folders, "folder", "folders").c_str());
  const uint64_t asked = output.SaveFolder && output.DeletedOnly ? found.DeletedFiles : found.Files - found.FileSystemFiles;
  if (asked == 0) {
    std::fprintf(stderr, "%s\n", advice(found).c_str());
    return 1;
  }
  // The engine's own message has told how many; a list that may lack files is not all that was asked.
  const bool scanReadAll = engine::CurrentReadErrors(ctx).Unreadable == 0 && !cutShort;
  if (!output.SaveFolder) return scanReadAll ? 0 : 1;
  // Asked before the scan too; a scan takes long enough for the folder's place to change.
  if (RefusedSaveFolder(*output.SaveFolder, session.ImagePath())) return 2;
  engine::SaveTally tally;
  int stoppedBy = 0;
  {
    const SaveStopOnSignals stops(ctx.SaveControl.StopRequested);
    tally = SaveAllResults(ctx, *output.SaveFolder, output.DeletedOnly);
    stoppedBy = stops.Received();
  }
  const bool whole = ReportSave(tally, *output.SaveFolder, stoppedBy);
  if (stoppedBy != 0) return EndBySignal(stoppedBy);
  return whole && scanReadAll ? 0 : 1;
}

}  // namespace cli
