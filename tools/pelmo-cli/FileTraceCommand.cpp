/*
 * Searches an image for files by their signatures and hands what was found to the chosen output.
 * One engine context carries the whole run: the signature records are loaded first, the chosen
 * types are matched against them, the sector range is set, and then the trace runs on what these
 * steps left there. A missing database or an empty choice ends with 2 before any search, a failed
 * trace with 1.
 */
#include "Commands.h"

#include <cstdio>

#include "CommandSupport.h"
#include "ImageSession.h"
#include "PosixOutputFileSystem.h"
#include "signatures/FileTrace.h"
#include "signatures/SignatureDatabase.h"
#include "signatures/SignatureSelection.h"

namespace cli {

int RunFileTrace(const ImageChoice& image, const std::vector<std::string>& extensions, const RangeChoice& range,
                 int hitSizeMB, const std::string& signatureFolder, const OutputChoice& output) {
  // A range is searched as sectors of a disk, from its first sector to its last and
  // nothing else read; the whole image is traced as the volume it may begin with.
  const bool ranged = range.Start || range.Count;
  // An image that cannot be opened throws here, before the signature folder is looked at.
  ImageSession session(image.Path, ranged ? ImageRole::PhysicalDisk : ImageRole::LogicalDrive, image.BadSectors);
  engine::EngineContext& ctx = session.Context();
  ctx.RecoveryMode = engine::kModeFileTrace;
  ctx.CarvedFileSizeMB = hitSizeMB;
  ctx.ProgramFolder = platform::FromUtf8(signatureFolder);
  engine::LoadSignatureDatabase(ctx);
  if (session.Host().SignatureRecords().empty()) {
    std::fprintf(stderr, "pelmo-cli: there is no signature database (Raw.dat) in %s\n", signatureFolder.c_str());
    return 2;
  }
  // The dialog's list holds the records in reverse file order.
  const std::vector<engine::SignatureRecord>& records = session.Host().SignatureRecords();
  // Reversing the list again gives back the file's order.
  const std::vector<engine::SignatureRecord> headFirst(records.rbegin(), records.rend());
  std::vector<engine::FileTypeTreeItem> ticked;
  // These extensions must carry their dot and the database's spelling, as ChosenExtensions returns
  // them.
  for (const std::string& extension : extensions) ticked.push_back({platform::FromUtf8(extension), 2});
  engine::AddCheckedSignatures(ctx, headFirst, ticked);
  if (ctx.Results.SelectedSignatures.empty()) {
    std::fprintf(stderr, "none of the chosen types is in the signature database\n");
    return 2;
  }
  // The session has already identified the volume at sector 0, so a whole image keeps that
  // file-system code, while a range is searched as unknown.
  ChooseRangeOrWhole(session, ranged ? engine::kFileSystemUnknown : ctx.SourceSelection.FileSystemCode, range);
  if (engine::FileTraceThreadProc(ctx) != 1) {
    // Other failures return 1 without a message from this function.
    if (ctx.ScanControl.ParametersNotFound != 0) {
      const uint16_t code = ctx.SourceSelection.FileSystemCode;
      const std::string extensive = "pelmo-cli extensive " + ShellWord(image.Path) + " --fs " + FileSystemOption(code);
      std::fprintf(stderr,
                   "File Trace could not read the parameters of the %s volume that begins the range, nor rebuild "
                   "them from its folders; an Extensive Scan searches all its sectors for its remains:\n%s\n",
                   FileSystemName(code), (SuggestedCommand(extensive, output) + HowToSave(output)).c_str());
    }
    return 1;
  }
  return Deliver(session, output, [](const ResultCounts&) {
    return std::string("File Trace found no file of the chosen types");
  });
}

}  // namespace cli
