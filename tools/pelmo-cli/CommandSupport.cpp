#include "CommandSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "ConsoleHost.h"
#ifndef _WIN32
#include "MountedImage.h"
#endif
#include "ResultSaving.h"
#include "VolumeTree.h"

namespace cli {

const char* FileSystemName(uint16_t code) {
  switch (code) {
    case engine::kFileSystemFat16: return "FAT16";
    case engine::kFileSystemFat32: return "FAT32";
    case engine::kFileSystemNtfs: return "NTFS";
    default: return "unknown";
  }
}

void ChooseRangeOrWhole(ImageSession& session, uint16_t code, const RangeChoice& range) {
  const uint64_t start = range.Start.value_or(0);
  const uint64_t count = range.Count.value_or(session.SectorCount() > start ? session.SectorCount() - start : 0);
  if (count == 0) throw std::runtime_error("the range holds no sector of the image");
  session.ChooseRange(code, start, count);
}

namespace {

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
               "wrote %llu files into %s (%llu whole, %llu along a guessed layout, %s%llu with damage, %llu cut short; "
               "%llu overwritten, %llu failed, %llu skipped)\n",
               count(tally.Written()), folder.c_str(), count(tally.Saved), count(tally.LayoutGuessed),
               chosenSize.c_str(), count(tally.Damaged), count(tally.Partial), count(tally.Overwritten),
               count(tally.Failed), count(tally.Skipped));
  // Also a save of whole files names those skipped and those written under a new name.
  const std::u16string report = engine::SaveEndText(tally, SIZE_MAX);
  if (!tally.AllSaved() || report != u" Files successfully saved.") {
    std::fprintf(stderr, "%s\n", ForConsole(report).c_str());
  }
  return tally.AllSaved();
}

}  // namespace

// Lists and saves what the scan left in the result store.
int Deliver(ImageSession& session, const OutputChoice& output) {
  engine::EngineContext& ctx = session.Context();
  if (output.List) {
    for (const ListedItem& item : ListResults(ctx)) std::printf("%s\n", FormatListedItem(item).c_str());
  }
  const ResultCounts found = CountResults(ctx);
  std::fprintf(stderr, "found %llu files (%llu deleted), %llu folders\n", static_cast<unsigned long long>(found.Files),
               static_cast<unsigned long long>(found.DeletedFiles), static_cast<unsigned long long>(found.Folders));
  if (!output.SaveFolder) return 0;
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
  return ReportSave(tally, *output.SaveFolder) ? 0 : 1;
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
