// The results page (page 4): the results tree beside the results list, Recover
// and Back below them. Recover gathers what is ticked, asks for the target folder
// and saves on a worker under the save dialog; Back releases the results and
// returns to the page where the user chooses again. Clicking a column header
// sorts the list, folders first; the toolkit header that takes over the list's
// header shows the sort arrow and offers sorting and alignment on a right click.
#pragma once

#include <memory>

#include "CResultListCtrl.h"
#include "CResultTreeCtrl.h"
#include "CSplitterPanel.h"
#include "CToolButton.h"
#include "CUiHeaderCtrl.h"
#include "Framework.h"
#include "PageReports.h"
#include "PageSkin.h"

class CSaveProgressDlg;

class CThirdView_HDD : public CView, public ResultsPageReports, public SaveDialogReports {
  DECLARE_DYNCREATE(CThirdView_HDD)
 public:
  static constexpr UINT kOuterSplitterId = 164;
  static constexpr UINT kInnerSplitterId = 181;
  static constexpr UINT kPreviewPaneId = 0xE901;
  static constexpr UINT kSelectedSizeId = 61482;

  CThirdView_HDD();
  ~CThirdView_HDD() override;

  // ResultsPageReports
  HTREEITEM InsertResultTreeItem(const CString& text, HTREEITEM parent) override;
  void AddResultFolders(HTREEITEM item, uint32_t key, bool fat) override;
  void AddResultFileTypeFolders(HTREEITEM root) override;
  void ExpandResultTreeItem(HTREEITEM item) override;
  void FocusResultTree() override;
  int ResultTreeCheckState(HTREEITEM item) override;
  void UncheckResultSubtree(HTREEITEM item) override;
  void SyncResultListChecks() override;
  void DeleteAllResultRows() override;
  void RecoverSelected() override { Recover(false); }
  void SaveAll() override;
  void AddResultRows(const std::vector<PendingRow>& rows) override;
  void SetResultsReportView() override;
  void ShowSelectedSize(const CString& text) override;
  CListCtrl* ResultList() override { return &list_; }

  // SaveDialogReports
  void ReportSaveFile(const CString& folder, const CString& name, int filesProcessed) override;
  void ReportSaveProgress(int percent) override;

  CResultTreeCtrl& Tree() { return tree_; }
  CResultListCtrl& List() { return list_; }

  afx_msg void OnRecover() { Recover(true); }
  // The frame's and the context menus' "Recover Selected...": no message when no folder is chosen.
  afx_msg void OnRecoverSelected() { Recover(false); }
  afx_msg void OnRenameItem() { list_.BeginRename(); }
  afx_msg void OnBack();
  afx_msg void OnHome() { OnBack(); }
  void SortByColumn(int column, bool ascending);

  // The wait cursor while the preview pane prepares a file; the page keeps it
  // over its children until the end.
  void BeginBusyCursor();
  void EndBusyCursor();
  bool IsBusy() const { return busy_; }

 protected:
  void OnDraw(CDC* dc) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The page's keys reach it before the tree, the list and the frame's dialog keys take them.
  BOOL PreTranslateMessage(MSG* message) override;
  void FocusListFromTree();
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnSetFocus(CWnd* oldFocus);
  afx_msg void OnKillFocus(CWnd* newFocus);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT controlType);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  DECLARE_MESSAGE_MAP()

 private:
  void Recover(bool invalidPathMessage);
  // Runs the save dialog over what the check maps hold, into the folder already chosen.
  void SaveIntoChosenFolder();
  // Totals the ticked files into the size label.
  void UpdateSelectedSize();
  void ShowFolder(HTREEITEM item);
  void ShowContextMenu(UINT menuId, CWnd& owner, CPoint screen);
  void SetListView(DWORD style);
  void OpenRow(int row);
  void MoveFolderRowsToTop();
  // A header click on `column`: the order it asks for.
  bool ClickedSortOrder(int column) const;

  // The keyboard's round of the page: Tab and Shift+Tab go from the tree to the
  // list, to Recover and to Back and round again. A button holding the keyboard
  // is drawn pushed while the page keeps the focus; Enter or Space presses it.
  enum class KeyStop { None, Tree, List, Recover, Back };
  bool OnPageKey(const MSG& message);
  KeyStop NextKeyStop(KeyStop from, bool backwards) const;
  void MoveKeyboardTo(KeyStop stop);
  void ReleaseButtonHighlight();
  // The tree's context menu for its selected item, as the context-menu key asks for it.
  void ShowTreeMenuForSelection();
  // The ticks changed: the list's boxes, its paint and the selected size follow them.
  void TicksChanged();

  CResultTreeCtrl tree_;
  CResultListCtrl list_;
  // Takes over the list's header window once the list exists.
  CUiHeaderCtrl header_;
  CSplitterPanel splitter_;
  CSplitterPanel rightSplitter_;
  // The preview pane below the list; a view, so its window deletes it.
  CView* preview_ = nullptr;
  CToolButton recover_;
  CToolButton back_;
  CToolButton home_;
  CFont summaryFont_;
  CStatic sizeLabel_;
  PageSkin skin_;
  int sortColumn_ = 1;
  bool sortAscending_ = true;
  // What the header was last told to show; a change behind the page's back came
  // from the header's own menu.
  int shownSortColumn_ = -1;
  bool shownSortAscending_ = true;
  bool busy_ = false;
  KeyStop highlighted_ = KeyStop::None;
  // A button's highlight the focus took away to a window outside the page's
  // round (a preview made meanwhile takes the focus and gives it back): drawn
  // again once the focus comes back, so that Tab goes on from it.
  KeyStop highlightToRestore_ = KeyStop::None;
  bool keyboardLeavingButtons_ = false;  // Tab moving the focus on to the tree or the list
};
