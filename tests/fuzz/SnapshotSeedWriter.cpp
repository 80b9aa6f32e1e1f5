// Writes the seeds of snapshot_reader_fuzzer (write_engine_seeds.py runs it): the
// snapshots the program saves after a Quick Scan ("D") of each volume image
// named, and after an Extensive Scan ("A") of each one named for it, each behind
// the byte that makes the fuzz target choose its marker, and without the marker,
// tag and version, which the target puts in front itself.
//
//   snapshot_seed_writer OUTDIR quick|extensive:fat16|fat32|ntfs:IMAGE...

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "EngineContext.h"
#include "SilentHost.h"
#include "extensive/ExtensiveScan.h"
#include "extensive/FileSystemScan.h"
#include "ImageFileSource.h"
#include "scans/QuickScan.h"
#include "snapshot/SnapshotEncoder.h"
#include "snapshot/SnapshotFormat.h"

namespace {

using engine::snapshot::kMarkerExtensiveScan;
using engine::snapshot::kMarkerQuickScan;

uint16_t CodeOf(const std::string& kind) {
  if (kind == "fat16") return engine::kFileSystemFat16;
  if (kind == "fat32") return engine::kFileSystemFat32;
  return engine::kFileSystemNtfs;
}

// The snapshot of a scan of the image as drive D:; empty when the scan found nothing.
std::vector<uint8_t> ScanSnapshot(const std::string& imagePath, uint16_t code, bool extensive) {
  engine::SilentHost host;
  platform::ImageDeviceOpener opener;
  opener.Map(u"\\\\.\\D:", imagePath);
  engine::EngineContext ctx(host, opener);
  engine::ApplyDefaultRecoverySettings(ctx.RecoverySettings);
  ctx.SourceDevice.SourceKind = engine::kSourceLogicalDrive;
  ctx.LogicalDriveTable[0].RootPath = u"D:\\";
  struct stat info {};
  stat(imagePath.c_str(), &info);
  ctx.SourceSelection.FileSystemCode = code;
  ctx.SourceSelection.SectorCount = static_cast<uint32_t>(info.st_size / engine::kSectorSize);
  ctx.SourceSelection.EndSector = ctx.SourceSelection.SectorCount - 1;
  const engine::FileFilterTable filters;
  if (!extensive) {
    ctx.RecoveryMode = engine::kModeQuickScan;
    if (engine::QuickScanThreadProc(ctx, filters) != 1) return {};
    return engine::snapshot::EncodeScanSnapshot(ctx, kMarkerQuickScan);
  }
  ctx.RecoveryMode = engine::kModeExtensiveScan;
  ctx.SourceDevice.VolumeHandle = opener.OpenForReading(u"\\\\.\\D:", engine::DeviceShare::ReadWrite);
  engine::PrepareExtensiveScan(ctx);
  engine::ExtensiveScanThreadProc(ctx);
  if (ctx.Results.FoundVolumes.empty()) return {};
  ctx.ActiveVolume = ctx.Results.FoundVolumes[0];
  ctx.ActiveVolumeNumber = 1;
  engine::FileSystemScanThreadProc(ctx, filters);
  return engine::snapshot::EncodeScanSnapshot(ctx, kMarkerExtensiveScan);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUTDIR quick|extensive:fat16|fat32|ntfs:IMAGE...\n", argv[0]);
    return 2;
  }
  const std::string outDir = argv[1];
  constexpr std::size_t kHeadBytes =
      2 + engine::snapshot::kTagBytes.size() + engine::snapshot::kVersionBytes.size();
  for (int i = 2; i < argc; ++i) {
    const std::string spec = argv[i];
    const std::size_t first = spec.find(':'), second = spec.find(':', first + 1);
    const std::string mode = spec.substr(0, first), kind = spec.substr(first + 1, second - first - 1);
    const std::string image = spec.substr(second + 1);
    const bool extensive = mode == "extensive";
    const std::vector<uint8_t> snapshot = ScanSnapshot(image, CodeOf(kind), extensive);
    if (snapshot.size() <= kHeadBytes) {
      std::fprintf(stderr, "snapshot_seed_writer: nothing found in %s\n", image.c_str());
      return 1;
    }
    // The fuzz target's markers: 0 Quick Scan, 1 Extensive Scan, 2 File Trace.
    const char chooser = extensive ? 1 : 0;
    std::ofstream out(outDir + "/" + mode + "-" + kind, std::ios::binary);
    out.put(chooser);
    out.write(reinterpret_cast<const char*>(snapshot.data() + kHeadBytes),
              static_cast<std::streamsize>(snapshot.size() - kHeadBytes));
  }
  return 0;
}
