// "Find File(s)": searches the found files of the active volume by a name pattern
// on a worker of its own and lists every match with its folder; the ticked rows
// are saved straight into a chosen folder through the save dialog.
//
// The search worker never touches a window: it puts the places of its matches
// into a queue that the dialog takes into its rows on a timer, which the system
// runs only when no input waits, so a click is taken before the next rows and
// before the end of the search. The rows are the dialog's own (a list of owner
// data): the control shows only what is on screen, and a million rows come and
// go at once. While the Stop question is open the worker waits before its next
// record and no row is taken. A search that could not go on says why at its end.
// The dialog never closes with a search running: its end stops the search and
// joins the worker.
#pragma once

#include <atomic>
#include <unordered_map>
#include <vector>

#include "CResultListCtrl.h"
#include "COwnerDrawButton.h"
#include "CTransparentStatic.h"
#include "FoundFileSearch.h"
#include "FoundFileSearchWorker.h"
#include "Framework.h"
#include "PauseGate.h"

class CFindFilesDlg;

// What the open Find Files dialog shares with its search and with the lists.
struct FindControlRecord {
  CFindFilesDlg* Dialog = nullptr;   // the open dialog
  bool Searching = false;            // a search worker runs (user-interface thread)
  int DialogOpen = 0;                // 1 while open: the result lists show no context menu
  std::atomic<int> StopRequested{0};
  engine::PauseGate Pause;           // closed while the Stop question is open
};
FindControlRecord& FindControl();

class CFindFilesDlg : public CDialog, private ResultRowSource {
 public:
  explicit CFindFilesDlg(CWnd* parent = nullptr);
  ~CFindFilesDlg() override;

  CResultListCtrl& ResultList() { return list_; }

 protected:
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  void OnOK() override;      // Start
  void OnCancel() override;  // only while no search runs
  afx_msg void OnStop();
  afx_msg void OnSelectAll();
  afx_msg void OnSaveSelected();
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnTimer(UINT_PTR id);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  DECLARE_MESSAGE_MAP()

 private:
  // Takes the queued matches into the rows (none while the Stop question is open).
  void TakeQueuedRows();
  // The search has ended: `failure` says why it could not go on (empty when it could).
  void FinishSearch(const std::u16string& failure);
  void SetSearchControls(bool searching);
  void SetAllChecked(bool checked);
  void ResetSelectAll();
  void StopAndJoinSearch();
  void ClearRows();
  const dialogs::FoundFile& RowFile(int row);
  const CString& FolderPath(engine::TreeItem folder);
  // ResultRowSource: the list asks for what it shows.
  CString RowText(int row, int column) override;
  bool RowChecked(int row) override;
  void SetRowChecked(int row, bool checked) override;

  CEdit pattern_;
  COwnerDrawButton selectAll_;
  CTransparentStatic labels_[7];
  CResultListCtrl list_;
  HBITMAP skin_ = nullptr;

  FoundFileSearchWorker search_;
  bool askingToStop_ = false;    // the Stop question is open
  bool stoppedByUser_ = false;   // Stop was answered Yes during this search

  // The rows: each match's place in the searched list, and whether it is ticked.
  dialogs::SearchedList searched_ = dialogs::SearchedList::None;
  std::vector<uint32_t> rows_;
  std::vector<uint8_t> ticked_;
  // The texts of the row shown last, made once for its columns.
  int describedRow_ = -1;
  dialogs::FoundFile described_;
  // The folder path of each folder's tree item, read from the tree once.
  std::unordered_map<engine::TreeItem, CString> folderPaths_;
};

// Runs the dialog modally (Find Files of the menu, the toolbar and the context menus).
void RunFindFilesDialog(CWnd* parent);
