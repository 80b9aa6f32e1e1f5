#pragma once
// The files of the drive being recovered, as the program's results hold them, for
// the recovered page in preview: where the page lies there, and the bytes of a file
// it names (PageAddress.h decides which). The program finds the file among the
// files the scan found and copies it out of the drive on the thread that asks (a
// picture's loader, the page's own fetch), never on the window's; what it copies
// for one page is bounded (files, bytes, time), and a page left withdraws it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PageAddress.h"
#include "PreviewBudget.h"

namespace preview {

// A recovered file read for a page, charged to the page's budget; or why it is not.
struct RecoveredFileBytes {
  std::vector<std::uint8_t> bytes;
  BudgetCharge charge;
  LeftOutReason leftOut = LeftOutReason::kNone;
};

class RecoveredDriveFiles {
 public:
  virtual ~RecoveredDriveFiles() = default;
  // The page's own recovered:/// address: the drive's letter, its folders, its name.
  virtual std::u16string PageUrl() const = 0;
  // The file of these names (from the drive's root), its bytes charged to `budget`
  // before they are read. Any thread but the window's: it may wait while the
  // results are in use elsewhere, and gives up once `abandon` is set or the files
  // are withdrawn.
  virtual RecoveredFileBytes Read(const std::vector<std::u16string>& names,
                                  const std::shared_ptr<PreviewBudget>& budget, const std::atomic<bool>& abandon) = 0;
  // The page is left: no file is looked up or copied for it any more, and a read
  // under way gives up at its next step. Never waits.
  virtual void Withdraw() = 0;
};

}  // namespace preview
