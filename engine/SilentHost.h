/*
 * Gives the engine calls that do nothing and answer at once, so a run never waits on a window or a
 * person. The insert calls for the partition and result trees all draw on one counter through
 * NextItem, so an item number is not repeated between the two trees. That counter is the only
 * state kept: nothing reported or inserted can be read back later.
 */
#pragma once
// An engine host with no user interface: every report is dropped, tree
// insertions get fresh item numbers, and every question is answered No or
// Cancel. The engine reads with it what no one watches (a volume's space for the
// drive page); the development tools override what they want to see or answer.

#include <atomic>

#include "EngineHost.h"

namespace engine {

class SilentHost : public EngineHost {
 public:
  void SetProgressPos(Panel, int) override {}
  void SetStatusText(Panel, const std::u16string&) override {}
  void SetDrivePrompt(const std::u16string&) override {}
  void ResetCounterCaptions() override {}
  void SetCounterText(ScanCounter, const std::u16string&) override {}
  void HideProgressBar() override {}
  void HideStatusText() override {}
  void SetButton(PageButton, ButtonAction) override {}
  void KillScanTimer() override {}
  void ShowWaitCursor() override {}
  void DriveTreeAddPath(const std::string&) override {}
  void DriveTreeAddPartition(const std::string&, const std::string&) override {}
  void DriveTreeExpandRoot() override {}
  // The text and the parent are ignored: the first insertion gets 1, the next 2, whichever tree it
  // goes to.
  TreeItem PartitionTreeInsertRoot(const std::u16string&) override { return NextItem(); }
  TreeItem PartitionTreeAddItem(const std::u16string&, TreeItem) override { return NextItem(); }
  TreeItem ResultTreeInsertItem(const std::u16string&, TreeItem) override { return NextItem(); }
  void ResultTreeAddFatFolders(TreeItem, uint32_t) override {}
  void ResultTreeAddNtfsFolders(TreeItem, uint32_t) override {}
  void ResultTreeAddFileTypeFolders(TreeItem, const std::u16string&) override {}
  void ResultTreeExpand(TreeItem) override {}
  void ResultTreeFocus() override {}
  // The answer is 0 for each item, whatever was inserted or unchecked before.
  int ResultTreeCheckState(TreeItem) override { return 0; }
  void ResultTreeUncheckSubtree(TreeItem) override {}
  void ResultTreeSyncListChecks() override {}
  void ListDeleteAllRows() override {}
  void ListAddRow(const ResultRow&) override {}
  void ListSetReportView() override {}
  void ListSetRowChecked(int) override {}
  void SetSelectedSizeText(const std::u16string&) override {}
  void FileTypeTreeAddTypeItem(const std::u16string&, const std::u16string&) override {}
  void FileTypeTreeAddSignature(const SignatureRecord&) override {}
  void FileTypeTreeToggleRootCheck() override {}
  void FileTypeTreeToggleRootExpand() override {}
  void SaveReportFile(const std::u16string&, const std::u16string&, int) override {}
  void SaveReportProgress(int) override {}
  void BeginProgressDialog(const std::u16string&) override {}
  void SetProgressDialogPos(int) override {}
  void EndProgressDialog() override {}
  void ShowWizardPage(int) override {}
  void ShowMessage(const std::u16string&, int32_t) override {}
  bool AskQuestion(const std::u16string&, int32_t) override { return false; }
  // An empty optional says that no choice was made, which a caller can tell from a choice whose
  // value is 0.
  std::optional<int32_t> AskPartitionSearchChoice() override { return std::nullopt; }
  std::optional<std::u16string> BrowseForFolder(const std::u16string&) override { return std::nullopt; }
  std::optional<std::u16string> AskSnapshotPath(bool) override { return std::nullopt; }

 private:
  // fetch_add returns the value before the addition, so insertions made from several threads at
  // once still get different numbers.
  TreeItem NextItem() { return nextItem_.fetch_add(1); }
  // Counting starts at 1, so the first item does not get 0.
  std::atomic<TreeItem> nextItem_{1};
};

}  // namespace engine
