#include "CommandSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ConsoleHost.h"
#ifndef _WIN32
#include "MountedImage.h"
#endif
#include "ReadErrorReport.h"
#include "ResultSaving.h"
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
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::optional<std::string> SaveFolderProblem(const std::string& folder) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(folder, error);
  if (error) return error.message();
  // The nearest part of the path that exists decides: below a file no folder can be made.
  for (; !path.empty(); path = path.parent_path()) {
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
      if (path == path.parent_path()) break;
      continue;
    }
    if (error) return error.message();
    if (std::filesystem::is_directory(status)) return std::nullopt;
    return path == std::filesystem::absolute(folder) ? "it is a file, not a folder"
                                                    : path.string() + " is a file, not a folder";
  }
  return std::nullopt;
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

// Prints what the save did; true when every file was saved whole. The first line
// counts the files that are in the folder now, then every file the save handled
// in the one way it ended (the counts add up to the files found); the report
// after it names every file that is not whole, skipped or renamed, however many.
bool ReportSave(const engine::SaveTally& tally, const std::string& folder) {
  const auto count = [](uint64_t value) { return static_cast<unsigned long long>(value); };
  // File Trace hits have their own outcome; other saves never have any.
  const std::string chosenSize = tally.ChosenMegabytes == 0 ? std::string()
                                 : std::to_string(tally.ChosenSize) + " at the chosen size of " +
                                       std::to_string(tally.ChosenMegabytes) + " MB, ";
  std::fprintf(stderr,
               "wrote %s into %s (%llu whole, %llu along a guessed layout, %s%llu with damage, %llu cut short; "
               "%llu overwritten, %llu failed, %llu skipped)\n",
               Counted(tally.Written(), "file", "files").c_str(), folder.c_str(), count(tally.Saved),
               count(tally.LayoutGuessed), chosenSize.c_str(), count(tally.Damaged), count(tally.Partial),
               count(tally.Overwritten), count(tally.Failed), count(tally.Skipped));
  // Also a save of whole files names those skipped and those written under a new name.
  const std::u16string details = engine::SaveEndDetails(InConsoleWords(tally), SIZE_MAX);
  if (!details.empty()) std::fprintf(stderr, "%s\n", ForConsole(details).c_str());
  return tally.AllSaved();
}

}  // namespace

int Deliver(ImageSession& session, const OutputChoice& output, const NothingFoundAdvice& advice) {
  engine::EngineContext& ctx = session.Context();
  if (output.List) {
    for (const ListedItem& item : ListResults(ctx)) std::printf("%s\n", FormatListedItem(item).c_str());
  }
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
  const bool scanReadAll = engine::CurrentReadErrors(ctx).Unreadable == 0;
  if (!output.SaveFolder) return scanReadAll ? 0 : 1;
#ifndef _WIN32
  // Linux mounts; Windows locks a volume's device while its file system is mounted.
  if (const std::optional<std::string> loop =
          LoopDeviceHoldingTarget(session.ImagePath(), *output.SaveFolder, SysfsRoot())) {
    std::fprintf(stderr, "refusing to save into %s: it lies on /dev/%s, which is backed by the image being read\n",
                 output.SaveFolder->c_str(), loop->c_str());
    return 2;
  }
  if (const std::optional<std::string> source =
          MountFromImageHoldingTarget(session.ImagePath(), *output.SaveFolder, MountInfoPath())) {
    std::fprintf(stderr, "refusing to save into %s: its file system is mounted from %s, the image being read\n",
                 output.SaveFolder->c_str(), source->c_str());
    return 2;
  }
#endif
  const engine::SaveTally tally = SaveAllResults(ctx, *output.SaveFolder, output.DeletedOnly);
  return ReportSave(tally, *output.SaveFolder) && scanReadAll ? 0 : 1;
}

std::string MountInfoPath() {
  const char* path = std::getenv("PELMO_CLI_MOUNTINFO");
  return path != nullptr && *path != '\0' ? path : "/proc/self/mountinfo";
}

std::string SysfsRoot() {
  const char* root = std::getenv("PELMO_CLI_SYSFS");
  return root != nullptr && *root != '\0' ? root : "/sys";
}

}  // namespace cli
