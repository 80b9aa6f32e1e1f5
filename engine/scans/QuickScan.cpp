/*
 * Runs one scan from source to result: opens a logical drive, refuses a range beyond 32 bits, gets
 * the volume's geometry into ctx.ActiveVolume and lets the FAT or NTFS walk fill the result lists.
 * The steps share their state through ctx, so the geometry must be in place before a walk starts.
 * Failures leave through EndEarly, which marks the scan as over, or through GiveUp, which makes
 * the page usable again.
 */
#include "QuickScan.h"

#include "FatParameterRebuild.h"
#include "FatTreeWalk.h"
#include "FileSystemDetection.h"
#include "ReadErrorReport.h"
#include "SectorReader.h"
#include "drives/DriveEnumeration.h"
#include "drives/SectorRange.h"
#include "ntfs/NtfsQuickScan.h"
#include "signatures/FileTrace.h"

namespace engine {
namespace {

bool IsReadFileSystem(uint16_t code) {
  return code == kFileSystemFat16 || code == kFileSystemFat32 || code == kFileSystemNtfs;
}

int EndEarly(EngineContext& ctx) {
  ctx.ScanControl.Running = 0;
  ctx.ScanControl.StopOrDone = 1;
  return 0;
}

// Leaves the page on its scan step, idle again, after telling the user why.
void GiveUp(EngineContext& ctx, const char16_t* message) {
  EngineHost& host = *ctx.Host;
  // A failed RebuildFatParameters leaves StopOrDone at 1 and Running at 0; this restores the
  // values QuickScan starts with.
  ctx.ScanControl.Running = 1;
  ctx.ScanControl.StopOrDone = 0;
  host.KillScanTimer();
  ReportMessage(ctx, message, kMessageError);
  host.HideProgressBar();
  host.HideStatusText();
  host.SetButton(PageButton::ScanStop, ButtonAction::Hide);
  for (PageButton button : {PageButton::ScanNext, PageButton::ScanBack}) {
    host.SetButton(button, ButtonAction::Enable);
    host.SetButton(button, ButtonAction::Show);
  }
}

int QuickScan(EngineContext& ctx, const FileFilterTable& filters) {
  ctx.ScanControl.Running = 1;
  ctx.ScanControl.StopOrDone = 0;
  if (ctx.SourceDevice.SourceKind == kSourceLogicalDrive) {
    if (!OpenChosenLogicalDrive(ctx)) {
      ReportMessage(ctx, kFileTraceVolumeNotOpenedText, kMessageError);
      return EndEarly(ctx);
    }
    if (StopRequested(ctx)) return EndEarly(ctx);
  }
  if (ChosenRangeBeyond32Bits(ctx)) {
    ReportMessage(ctx, Beyond32BitsText(ctx), kMessageError);
    return EndEarly(ctx);
  }
  // Taken before detection reads the volume, so sectors that fail there also count in the report
  // after the walk.
  const ReadErrorCounts readErrorsAtStart = BeginReadErrorCount(ctx);

  // A file system the boot sector names but this program does not read is said
  // to be so: no rebuild of parameters and no advice to try another scan mode.
  if (!IsReadFileSystem(ctx.SourceSelection.FileSystemCode)) {
    const std::u16string unsupported = UnsupportedFileSystemAt(ctx, ChosenVolumeStart(ctx));
    // With no name found the scan goes on, but detection and the rebuild both return 0 for such a
    // code, so it ends with kParametersNotFoundText.
    if (!unsupported.empty()) {
      GiveUp(ctx, UnsupportedFileSystemText(unsupported).c_str());
      return 0;
    }
  }

  const int detected = DetectFileSystem(ctx);
  // DetectFileSystem also returns 0 on Stop, so Stop is tested before a 0 is taken for a missing
  // geometry.
  if (StopRequested(ctx)) return EndEarly(ctx);
  if (detected == 0) {
    ctx.Host->SetStatusText(Panel::Scan, u"Please wait, Calculating partition parameters...");
    if (RebuildFatParameters(ctx) == 0) {
      ctx.ScanControl.ParametersNotFound = 1;
      GiveUp(ctx, kParametersNotFoundText);
      return 0;
    }
  }
  if (StopRequested(ctx)) return EndEarly(ctx);

  ctx.Host->ResetCounterCaptions();
  switch (ctx.SourceSelection.FileSystemCode) {
    case kFileSystemFat16:
    case kFileSystemFat32:
      ctx.Host->SetStatusText(Panel::Scan, u"Please wait, Searching for Data...");
      // Stop during the walk does not lead to EndEarly: what was listed is still handed over and
      // the scan returns 1.
      BuildFatTreeFromRoot(ctx, filters);
      break;
    case kFileSystemNtfs:
      if (!WalkMft(ctx, filters)) {
        ctx.ScanControl.ParametersNotFound = 1;
        GiveUp(ctx, kParametersNotFoundText);
        return 0;
      }
      break;
    default:
      break;
  }
  ReportUnreadableSectorsSince(ctx, readErrorsAtStart);
  ctx.ScanControl.Running = 0;
  ctx.ScanControl.StopOrDone = 1;
  return 1;
}

}  // namespace

int QuickScanThreadProc(EngineContext& ctx, const FileFilterTable& filters) {
  return RunOrExitOutOfMemory(ctx, [&] { return QuickScan(ctx, filters); });
}

}  // namespace engine
