// The save dialog "Saving the data please wait": its worker saves what the results
// page or the Find Files dialog gathered into SaveControl.TargetFolder while the
// dialog shows each file, the count and the file's progress. Stop holds the worker
// inside a file from the moment it is pressed, then asks; Skip ends the current
// file. The dialog closes only when the worker has ended, after its last file is
// shown and the end of the save has told what became of every file. A save that
// ends while the dialog asks something is told after the answer, and an answer
// given after the end stops nothing.
#pragma once

#include <functional>
#include <memory>

#include "CStopSavingButton.h"
#include "CTextProgressCtrl.h"
#include "Framework.h"
#include "copyout/SaveCheckedItems.h"

class CSaveProgressDlg : public CDialog {
 public:
  CSaveProgressDlg(CWnd* parent, engine::SaveSelection selection);
  ~CSaveProgressDlg() override;

  // The dialog open now, which the engine's reports go to; null when none is.
  static CSaveProgressDlg* Open() { return open_; }

  // On the user-interface thread, from the engine's reports.
  void ReportFile(const CString& folder, const CString& name, int filesProcessed);
  void ReportProgress(int percent);

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override {}
  void OnOK() override { OnStop(); }
  afx_msg void OnStop();
  afx_msg void OnSkip();
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg LRESULT OnSaveEnded(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // Stop pressed: the save holds while the press lasts; the click's question
  // takes the hold over, a press without a click lets it go.
  void HoldForStop();
  void EndPressHold();
  // Runs `ask` (a question of the dialog's) with the end of the save waiting
  // until it is answered; its answer.
  bool WhileAsking(const std::function<bool()>& ask);
  // Whether the worker has ended (its end may not be told yet).
  static bool SaveEnded();
  // Tells the end of the save and closes the dialog.
  void TellEnd();

  engine::SaveSelection selection_;
  engine::SaveTally tally_;
  bool stopped_ = false;
  bool pressHold_ = false;  // Stop is pressed and holds the save
  bool asking_ = false;     // a question of the dialog's is open
  bool endWaits_ = false;   // the save ended while it was open
  HBITMAP background_ = nullptr;
  CStopSavingButton stop_;
  CTextProgressCtrl bar_;  // the file's progress with its centred percent
  static CSaveProgressDlg* open_;
};
