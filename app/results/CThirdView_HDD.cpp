/*
 * Runs the results page: a folder tree beside a file list stacked with a preview, and the buttons
 * and size label around them. Choosing a tree item makes ShowFolder have the engine list that
 * folder; opening a folder row only selects its tree item, so it takes the same path. Tree and
 * list share one set of check maps, owned by the list, and a changed tick brings the size label up
 * to date. Recover gathers the ticks into those maps, asks for a target folder and runs the save
 * dialog modally. Going back stops a running worker first, then empties the controls, and only
 * then releases the engine's lists.
 */
#include "CThirdView_HDD.h"

#include <algorithm>
#include <cwctype>
#include <unordered_set>
#include <vector>

#include "CKitCommandBars.h"
#include "CFirstDisplay.h"
#include "CMainFrame.h"
#include "CMainPreviewView.h"
#include "CRecoveryApp.h"
#include "CSaveProgressDlg.h"
#include "ResourceIds.h"
#include "ResultFolders.h"
#include "ResultHitTest.h"
#include "ShowEnabled.h"
#include "UiEngineHost.h"
#include "UiText.h"
#include "WizardLinks.h"
#include "listing/FatListing.h"
#include "listing/SelectedSize.h"
#include "ntfs/NtfsListing.h"
#include "PreviewSession.h"
#include "signatures/CarvedFileListing.h"

namespace {

constexpr wchar_t kNothingTicked[] =
    L"Please click on check box next to the file(s) and folder(s)\r\n that you want to save.";
constexpr wchar_t kInvalidPath[] = L"Invalid Path";

// Sort keys of the list's columns: 1 the number in the digits, 2 the text, 3 a date.
enum class SortKind { Number = 1, Text = 2, Date = 3 };

// Columns are counted from 0. In file-trace mode the columns outside 0, 1, 2 and 5 are compared as
// text: column 3 sorts as a date after other scans and as text there.
SortKind SortKindOf(int column, bool fileTrace) {
  if (column == 0 || column == 1) return SortKind::Text;
  if (column == 2 || column == 5) return SortKind::Number;
  return fileTrace ? SortKind::Text : SortKind::Date;
}

// The digits of a text read as one number ("1,234 KB" reads 1234); 64 bits wide so
// that sizes above 4 GiB keep their order.
uint64_t NumberFromDigits(const CString& text) {
  // Stays 0 for a text without digits, so an empty cell sorts as the smallest number.
  uint64_t value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    // The limit is tested before multiplying, so value * 10 plus a digit of up to 9 cannot wrap
    // round. Once value is above the limit, the remaining digits are dropped.
    if (text[i] >= L'0' && text[i] <= L'9' && value <= (UINT64_MAX - 9) / 10) value = value * 10 + (text[i] - L'0');
  }
  return value;
}

// A date and time in the user's format as a comparable value; nothing when it does not parse.
std::optional<double> DateValue(const CString& text) {
  // DATE is a double that counts days, with the time of day as its fraction, so two parsed values
  // compare with a plain less-than.
  DATE date = 0;
  if (FAILED(::VarDateFromStr(const_cast<LPWSTR>(static_cast<LPCWSTR>(text)), LOCALE_USER_DEFAULT, 0, &date)))
    return std::nullopt;
  return date;
}

}  // namespace

IMPLEMENT_DYNCREATE(CThirdView_HDD, CView)

BEGIN_MESSAGE_MAP(CThirdView_HDD, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_WM_SETCURSOR()
  ON_WM_SETFOCUS()
  ON_WM_KILLFOCUS()
  ON_WM_SHOWWINDOW()
  ON_COMMAND(ID_PAGE_NEXT, OnRecover)
  ON_COMMAND(ID_PAGE_BACK, OnBack)
  ON_COMMAND(ID_PAGE_HOME, OnHome)
  ON_COMMAND(ID_RECOVER_SELECTED, OnRecoverSelected)
  ON_COMMAND(ID_RENAME_ITEM, OnRenameItem)
END_MESSAGE_MAP()

CThirdView_HDD::CThirdView_HDD() : tree_(wizard::Engine(), list_.Maps()), list_(wizard::Engine()) {
  summaryFont_.CreateFont(16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
}

CThirdView_HDD::~CThirdView_HDD() = default;

// Returning -1 makes the creation of the page's window fail. The order matters: the list is given
// the tree, and the splitters at the end take windows that must exist by then.
int CThirdView_HDD::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  if (!tree_.Create(this)) return -1;
  tree_.InitImages();
  if (!list_.Create(this, true)) return -1;
  list_.SetTree(&tree_);
  list_.SetHeaderImages();
  // The context-menu key opens the menu at the selected row.
  list_.SetContextMenuHandler([this] {
    // The selection mark is -1 while no row has been chosen; the menu key then opens nothing.
    const int row = static_cast<int>(list_.SendMessage(LVM_GETSELECTIONMARK));
    CRect label;
    if (row < 0 || !list_.GetItemRect(row, &label, LVIR_LABEL)) return;
    // Ten pixels into the label and halfway down it: a label from 100 to 118 puts the menu at 109,
    // in the list's client coordinates until the next line converts them.
    CPoint screen(label.left + 10, (label.top + label.bottom) / 2);
    list_.ClientToScreen(&screen);
    ShowContextMenu(IDR_LIST_CONTEXT, list_, screen);
  });

  struct PageButton {
    CToolButton& button;
    UINT id;
    UINT normal;
    UINT hover;
    const wchar_t* tip;
  };
  // One table for the three buttons, so that the loop below creates them alike. The ids are those
  // of the message map, which is how a click reaches its handler.
  const PageButton buttons[] = {
      {recover_, ID_PAGE_NEXT, IDB_RECOVER, IDB_RECOVER_HOVER, L"Recover selected files and folders"},
      {back_, ID_PAGE_BACK, IDB_BACK, IDB_BACK_HOVER, L"Back"},
      {home_, ID_PAGE_HOME, IDB_HOME, IDB_HOME_HOVER, L"Home"},
  };
  // The label and the buttons start with empty rectangles; OnSize gives them their places.
  sizeLabel_.Create(L"", WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(0, 0, 0, 0), this, kSelectedSizeId);
  sizeLabel_.SetFont(&summaryFont_);
  for (const PageButton& b : buttons) {
    b.button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 0, 0), this, b.id);
    b.button.LoadButtonBitmaps(b.normal, b.hover);
    b.button.SetTipText(b.tip, TRUE);
  }
  // The preview pane shares the document: its viewers keep their common state there.
  CCreateContext context;
  context.m_pCurrentDoc = GetDocument();
  // Made through its runtime class, so the object exists before its window does; the window is
  // created below with the context that carries the document.
  preview_ = static_cast<CView*>(RUNTIME_CLASS(CMainPreviewView)->CreateObject());
  CRect paneRect;
  GetClientRect(&paneRect);
  paneRect.DeflateRect(20, 20);
  if (!preview_->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, paneRect, this, kPreviewPaneId, &context)) {
    preview_ = nullptr;  // a view whose window failed has deleted itself
    return -1;
  }
  // Handed to the frame only once the window exists, so a failed creation above leaves no pointer
  // to a deleted view there.
  if (CMainFrame* frame = RecoveryApp().MainFrame()) frame->PreviewView = preview_;
  // The session gives the focus to the list by its window handle, and its question about writing
  // into a folder goes to the list. The handler captures this page, so it must not be called after
  // the page is gone.
  if (CPreviewSession* session = FindPreviewSession(preview_)) {
    session->FocusAfterPreview = list_.GetSafeHwnd();
    session->ConfirmWriteInto = [this](const CString& folder) { return list_.ConfirmPreviewWriteInto(folder); };
  }
  // Create alone does not call OnInitialUpdate, so the page calls it itself, before the pane is
  // shown.
  preview_->OnInitialUpdate();
  preview_->ShowWindow(SW_SHOW);
  // The inner splitter stacks the list and the preview. It must be created first, because the
  // outer one takes it as the pane beside the tree.
  rightSplitter_.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | CSplitterPanel::kStacked, this, &list_, preview_,
                        kInnerSplitterId, CRect(0, 0, 0, 0), 90, 110);
  splitter_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_CLIPCHILDREN | CSplitterPanel::kSideBySide, this, &tree_,
                   &rightSplitter_, kOuterSplitterId, CRect(0, 0, 0, 0), 90, 110);
  // The toolkit's header paints the list's header: the sort arrow, its menu.
  if (HWND header = reinterpret_cast<HWND>(list_.SendMessage(LVM_GETHEADER))) header_.SubclassWindow(header);
  busy_ = false;
  return 0;
}

// The size label starts at x 260 and is at most 260 wide. At a page width of 1000 the room left of
// the buttons is 515, so it gets 260; at 700 it gets 215; at 400 the sum is negative and it gets
// 0.
void CThirdView_HDD::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  // A size message can come while the controls have no windows yet; there is nothing to move then.
  if (recover_.GetSafeHwnd() == nullptr) return;
  // Laid out from the right and bottom edges: on a page of 1000 by 700 Recover covers x 875 to 980
  // from y 659, and Back covers 785 to 870, five pixels to its left.
  recover_.MoveWindow(cx - 20 - 105, cy - 6 - 35, 105, 35);
  back_.MoveWindow(cx - 20 - 105 - 5 - 85, cy - 6 - 35, 85, 35);
  // Home keeps an empty rectangle and so takes no room here, though its command stays in the
  // message map.
  home_.MoveWindow(0, 0, 0, 0);
  // Beside the selection summary, clear of the buttons.
  sizeLabel_.MoveWindow(260, cy - 40, std::max(0, std::min(260, cx - 20 - 105 - 5 - 85 - 10 - 260)), 20);
  // Leaves 45 pixels above for the header and 50 below for the buttons: at a height of 700 the
  // panes end at 650, above the buttons at 659.
  splitter_.MoveWindow(5, 45, cx - 10, cy - 95);
}

// The background goes first, as it would cover the rest. The summary text is read from the engine
// at each paint, so a changed text shows only after the page is invalidated.
void CThirdView_HDD::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  skin_.DrawBackground(*dc, client);
  skin_.DrawHeader(*dc, client, IDB_HEADER_RESULTS);
  PageSkin::DrawSummary(*dc, client, summaryFont_, ToCString(wizard::Engine().SelectionSummaryText));
}

// ---- What the engine builds --------------------------------------------------------------

HTREEITEM CThirdView_HDD::InsertResultTreeItem(const CString& text, HTREEITEM parent) {
  return tree_.InsertItemWithIcon(text, parent);
}

void CThirdView_HDD::AddResultFolders(HTREEITEM item, uint32_t key, bool fat) {
  if (fat)
    tree_.AddFatFolders(item, key);
  else
    tree_.AddNtfsFolders(item, key);
}

void CThirdView_HDD::AddResultFileTypeFolders(HTREEITEM root) { tree_.AddFileTypeFolders(root); }

// Selects the item only when the tree has no selection, so a choice already made stays. Selecting
// raises TVN_SELCHANGED and with it ShowFolder, which returns at once while a worker runs.
void CThirdView_HDD::ExpandResultTreeItem(HTREEITEM item) {
  tree_.Expand(item, TVE_EXPAND);
  if (tree_.GetSelectedItem() == nullptr) {
    // Choosing the root lists it again; the list already shows it.
    tree_.SelectItem(item);
  }
}

void CThirdView_HDD::FocusResultTree() { tree_.SetFocus(); }
int CThirdView_HDD::ResultTreeCheckState(HTREEITEM item) { return tree_.GetCheckState(item); }

// A null item stands for the root. The list's boxes and the size label then follow through
// TicksChanged.
void CThirdView_HDD::UncheckResultSubtree(HTREEITEM item) {
  tree_.SetCheck(item != nullptr ? item : tree_.GetRootItem(), false);
  TicksChanged();
}

// Unlike TicksChanged this leaves the size label alone; use that one when the ticks themselves
// have changed.
void CThirdView_HDD::SyncResultListChecks() {
  list_.SyncChecks();
  list_.Invalidate(TRUE);
}

void CThirdView_HDD::DeleteAllResultRows() { list_.DeleteAllItems(); }

// A batch is added with drawing off, so the list does not repaint row by row; a single row skips
// that. SetItemCount only reserves room: with 200 rows shown and 50 coming it asks for 250, and
// AddRow still creates the rows.
void CThirdView_HDD::AddResultRows(const std::vector<PendingRow>& rows) {
  if (rows.size() > 1) {
    list_.SetRedraw(FALSE);
    list_.SetItemCount(list_.GetItemCount() + static_cast<int>(rows.size()));
  }
  for (const PendingRow& row : rows) {
    CStringArray columns;
    for (const CString& column : row.Columns) columns.Add(column);
    list_.AddRow(row.Name, row.Type, columns);
  }
  if (rows.size() > 1) {
    // Must follow the switching off above, or the list stays frozen. What was not drawn meanwhile
    // is made up for by invalidating.
    list_.SetRedraw(TRUE);
    list_.Invalidate(FALSE);
  }
}

// The view type is a two-bit field, so the old value has to be cleared first: LVS_SMALLICON (2)
// left beside LVS_REPORT (1) would read as LVS_LIST (3).
void CThirdView_HDD::SetResultsReportView() { list_.ModifyStyle(LVS_TYPEMASK, LVS_REPORT); }

void CThirdView_HDD::ShowSelectedSize(const CString& text) { sizeLabel_.SetWindowText(text); }

// For use after a change of ticks made outside the list's own boxes: the rows take over the new
// state before they are repainted, then the size is worked out again.
void CThirdView_HDD::TicksChanged() {
  list_.SyncChecks();
  list_.Invalidate(TRUE);
  UpdateSelectedSize();
}

void CThirdView_HDD::UpdateSelectedSize() {
  const std::unordered_set<uint32_t>& ticked = list_.Maps().CheckedFileIds;
  // The engine takes a vector, so the set is copied, in no particular order. With nothing ticked
  // an empty vector is passed, which lets the label follow the last untick.
  const std::vector<uint32_t> ids(ticked.begin(), ticked.end());
  engine::UpdateSelectedSize(wizard::Engine(), ids);
}

void CThirdView_HDD::BeginBusyCursor() {
  // The wait cursor alone would last only until the next WM_SETCURSOR; the flag makes OnSetCursor
  // keep it. It is a flag and not a count, so the first EndBusyCursor ends nested calls as well.
  busy_ = true;
  BeginWaitCursor();
}

void CThirdView_HDD::EndBusyCursor() {
  // Cleared before the WM_SETCURSOR sent below, which can come back to OnSetCursor and would
  // otherwise set the wait cursor again.
  busy_ = false;
  // The cursor the window under the mouse shows there, as the system asks for it at
  // the next move (the hover cursor over a file row): not the arrow until then.
  CPoint point;
  ::GetCursorPos(&point);
  HWND under = ::WindowFromPoint(point);
  // A window of another thread is not asked, since SendMessage would wait for that thread to
  // answer; the plain restore has to do.
  if (under == nullptr || ::GetWindowThreadProcessId(under, nullptr) != ::GetCurrentThreadId()) {
    EndWaitCursor();
    return;
  }
  // WM_SETCURSOR carries the hit-test code in its lParam, so that is asked for first. A zero
  // answer to WM_SETCURSOR means nobody claimed the cursor, and EndWaitCursor restores it.
  const LRESULT hitTest = ::SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y));
  if (!::SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under), MAKELPARAM(hitTest, WM_MOUSEMOVE)))
    EndWaitCursor();
}

// Child windows offer WM_SETCURSOR to their parent first by default, so returning TRUE here keeps
// the wait cursor over such children too.
BOOL CThirdView_HDD::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  if (busy_) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    return TRUE;
  }
  return CView::OnSetCursor(window, hitTest, message);
}

// The background colour fills behind the letters and the returned brush fills the rest of the
// label, so both have to be the same white. A stock brush is not to be deleted.
HBRUSH CThirdView_HDD::OnCtlColor(CDC* dc, CWnd* control, UINT controlType) {
  if (control != nullptr && control->GetDlgCtrlID() == static_cast<int>(kSelectedSizeId)) {
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkColor(RGB(255, 255, 255));
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  }
  return CView::OnCtlColor(dc, control, controlType);
}

void CThirdView_HDD::FocusListFromTree() {
  list_.SetFocus();
  // Only a list without a selection mark gets row 0 chosen; on a later visit the earlier row
  // stays. The mark is set along with the state because Enter and the menu key read the mark to
  // find their row.
  if (list_.GetItemCount() > 0 && list_.SendMessage(LVM_GETSELECTIONMARK) < 0) {
    list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list_.SendMessage(LVM_SETSELECTIONMARK, 0, 0);
  }
}

// Page keys are looked at before the focused control sees them; returning TRUE swallows the key.
BOOL CThirdView_HDD::PreTranslateMessage(MSG* message) {
  if (message->message == WM_KEYDOWN && OnPageKey(*message)) return TRUE;
  return CView::PreTranslateMessage(message);
}

// The label tells what the ticks hold whenever the page comes on show.
void CThirdView_HDD::OnShowWindow(BOOL show, UINT status) {
  CView::OnShowWindow(show, status);
  if (show) UpdateSelectedSize();
}

// ---- The save dialog's reports ------------------------------------------------------------

// The save dialog open now: the results page's or the Find Files dialog's.
void CThirdView_HDD::ReportSaveFile(const CString& folder, const CString& name, int filesProcessed) {
  // The open dialog is looked up anew for each report; a report that comes while none is open is
  // dropped.
  if (CSaveProgressDlg* dialog = CSaveProgressDlg::Open()) dialog->ReportFile(folder, name, filesProcessed);
}

void CThirdView_HDD::ReportSaveProgress(int percent) {
  if (CSaveProgressDlg* dialog = CSaveProgressDlg::Open()) dialog->ReportProgress(percent);
}

// ---- Browsing -----------------------------------------------------------------------------

void CThirdView_HDD::ShowFolder(HTREEITEM item) {
  // While a scan worker still builds the lists it also fills the list itself;
  // reading the lists here at the same time would race with it.
  if (item == nullptr || RecoveryApp().Host().WorkerRunning()) return;
  engine::EngineContext& ctx = wizard::Engine();
  const engine::FileFilterTable& filters = RecoveryApp().FileFilters();
  switch (results::KindOf(ctx)) {
    case results::ResultKind::Fat:
      engine::FillFileListFromFat(ctx, *results::FolderKeyOf(ctx, tree_, item), filters);
      break;
    case results::ResultKind::Ntfs:
      engine::FillFileListFromTree(ctx, *results::FolderKeyOf(ctx, tree_, item), filters);
      break;
    case results::ResultKind::FileTrace: {
      const bool root = item == tree_.GetRootItem();
      // Only a direct child of the root counts as a type folder. The root is passed as "Root"
      // whatever its label says, and a deeper item goes by its own text with typeFolder false.
      const bool typeFolder = !root && tree_.GetParentItem(item) == tree_.GetRootItem();
      engine::FillFileListFromCarvedFiles(ctx, filters, root ? u"Root" : ToU16(tree_.GetItemText(item)), typeFolder);
      break;
    }
    case results::ResultKind::None:
      return;
  }
  // The rows have just been listed anew, so their boxes are brought in line with the shared check
  // maps.
  list_.SyncChecks();
}

// Finds the tree item that stands for the row and selects it; the listing follows from the
// selection change. A row with no tree item, such as a file, ends here without effect.
void CThirdView_HDD::OpenRow(int row) {
  if (row < 0) return;
  HTREEITEM target = nullptr;
  if (list_.IsParentRow(row)) {
    // The way up leads to the parent of the folder selected in the tree. At the root there is no
    // parent, so the root itself is taken, and selecting it again changes nothing.
    target = tree_.GetParentItem(tree_.GetSelectedItem());
    if (target == nullptr) target = tree_.GetRootItem();
  } else if (list_.IsTypeRow(row)) {
    for (HTREEITEM item = tree_.GetChildItem(tree_.GetRootItem()); item != nullptr && target == nullptr;
         item = tree_.GetNextSiblingItem(item))
      if (tree_.GetItemText(item) == list_.GetItemText(row, 0)) target = item;
  } else {
    target = list_.FolderItemOfRow(row);
  }
  if (target == nullptr) return;
  tree_.Expand(target, TVE_EXPAND);
  tree_.SelectItem(target);  // the selection change lists the folder
  tree_.SetFocus();
}

// Returning TRUE ends the handling with the value in *result. Cases that break go on to
// CView::OnNotify, which also reflects messages back to the controls, as the list's own drawing
// needs.
BOOL CThirdView_HDD::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->hwndFrom == tree_.GetSafeHwnd()) {
    switch (header->code) {
      case NM_CUSTOMDRAW:
        *result = tree_.OnCustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(lParam));
        return TRUE;
      case NM_CLICK:
        // A click off the boxes falls through to the base class; on a box the result 1 keeps the
        // tree from handling the click as well.
        if (tree_.ToggleBoxOfClick()) {
          TicksChanged();
          *result = 1;
          return TRUE;
        }
        break;
      case NM_RCLICK: {
        // Where the press landed, as for the list's rows.
        HTREEITEM item = tree_.PressedHit().Item;
        CPoint screen = tree_.PressedPoint();
        tree_.ClientToScreen(&screen);
        // The item is selected before the menu opens, so the tree's selection is the item the menu
        // was opened for. The root is selected but gets no menu, and a press beside the items does
        // nothing.
        if (item != nullptr) {
          tree_.SelectItem(item);
          tree_.SetFocus();
          if (item != tree_.GetRootItem()) ShowContextMenu(IDR_TREE_CONTEXT, tree_, screen);
        }
        *result = 1;
        return TRUE;
      }
      case TVN_SELCHANGEDW:
        ShowFolder(reinterpret_cast<const NMTREEVIEWW*>(lParam)->itemNew.hItem);
        break;
      default:
        break;
    }
  } else if (header->hwndFrom == list_.GetSafeHwnd()) {
    // The list draws its own rows (its reflected NM_CUSTOMDRAW).
    switch (header->code) {
      case NM_CLICK: {
        // Goes by where the button went down, not by where it was released. A box is ticked
        // without a preview; elsewhere on the row the file is previewed without changing its tick.
        const ListRowHit hit = list_.PressedHit();
        if (hit.OnBox()) {
          if (list_.ToggleRowBox(hit.Row)) UpdateSelectedSize();
          *result = 1;
          return TRUE;
        }
        if (hit.OnRow()) list_.PreviewClickedRow(hit.Row);
        *result = 0;
        return TRUE;
      }
      case NM_DBLCLK: {
        const ListRowHit hit = list_.PressedHit();
        // The two tests exclude each other: a box never opens its row. Two quick clicks on an
        // empty box tick it through NM_CLICK and untick it here, as two slow ones would.
        if (hit.OnRow() && !hit.OnBox()) OpenRow(hit.Row);
        // A second click on a box soon after the first is still a click: it ticks again.
        if (hit.OnBox() && list_.ToggleRowBox(hit.Row)) {
          UpdateSelectedSize();
          *result = 1;
          return TRUE;
        }
        break;
      }
      case NM_RCLICK: {
        const auto* click = reinterpret_cast<const NMITEMACTIVATE*>(lParam);
        const ListRowHit hit = list_.PressedHit();
        if (hit.OnRow() && !hit.OnBox()) {
          CPoint screen = click->ptAction;
          list_.ClientToScreen(&screen);
          ShowContextMenu(IDR_LIST_CONTEXT, list_, screen);
        }
        *result = 1;
        return TRUE;
      }
      case LVN_KEYDOWN:
        // Enter opens the folder of the selected row; on a file it leads back to the tree.
        if (reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_RETURN) {
          // With no row marked this is -1, and Enter leads back to the tree as it does on a file.
          const int row = static_cast<int>(list_.SendMessage(LVM_GETSELECTIONMARK));
          if (row >= 0 && (list_.IsFolderRow(row) || list_.IsParentRow(row) || list_.IsTypeRow(row)))
            OpenRow(row);
          else
            tree_.SetFocus();
        }
        break;
      // The list reads this result the other way round: 0 lets the edit begin and 1 refuses it, so
      // a true from RenameBegun becomes 0.
      case LVN_BEGINLABELEDITW:
        *result = list_.RenameBegun(reinterpret_cast<const NMLVDISPINFOW*>(lParam)->item.iItem) ? 0 : 1;
        return TRUE;
      case LVN_ENDLABELEDITW: {
        const LVITEMW& item = reinterpret_cast<const NMLVDISPINFOW*>(lParam)->item;
        // The text is null when the edit was cancelled, and it is passed on like that; RenameEnded
        // has to expect it.
        list_.RenameEnded(item.iItem, item.pszText);
        *result = 0;  // the list has its text already
        return TRUE;
      }
      case LVN_COLUMNCLICK: {
        const int column = reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem;
        // The order is worked out before the call, because SortByColumn overwrites the column and
        // order that ClickedSortOrder compares with.
        SortByColumn(column, ClickedSortOrder(column));
        break;
      }
      default:
        break;
    }
  }
  return CView::OnNotify(wParam, lParam, result);
}

// ---- Context menus ------------------------------------------------------------------------

void CThirdView_HDD::SetListView(DWORD style) {
  list_.ModifyStyle(LVS_TYPEMASK, style | LVS_AUTOARRANGE);
  list_.RedrawWindow();
}

void CThirdView_HDD::ShowContextMenu(UINT menuId, CWnd& owner, CPoint screen) {
  // Loaded afresh for each opening, so the entries deleted below are missing from this popup only.
  // The popup belongs to the loaded menu and goes with it in DestroyMenu.
  HMENU menu = ::LoadMenuW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(menuId));
  if (menu == nullptr) return;
  HMENU popup = ::GetSubMenu(menu, 0);
  if (wizard::Engine().RecoveryMode == engine::kModeFileTrace) {
    for (UINT id : {ID_FIND_FILES, ID_RECOVERY_SETTINGS, ID_ITEM_PROPERTIES}) ::DeleteMenu(popup, id, MF_BYCOMMAND);
  }
  owner.SetForegroundWindow();
  // The program's own popup, drawn like its menus; the choice comes back here.
  const UINT command = static_cast<UINT>(CKitCommandBars::RunPopupMenu(
      popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, &owner, nullptr,
      nullptr, nullptr));
  ::DestroyMenu(menu);
  // TPM_RETURNCMD makes the popup return the chosen id instead of sending a command; 0 means it
  // was closed without a choice. The menu is already destroyed here, so a long save does not hold
  // it.
  switch (command) {
    case 0:
      return;
    case ID_RECOVER_SELECTED:
      // False keeps quiet when no target folder is chosen; true would show the invalid path
      // message.
      Recover(false);
      return;
    case ID_RENAME_ITEM:
      list_.BeginRename();
      return;
    // Small icons, list and details, each through another style so the list arranges itself anew.
    case ID_VIEW_ICONS:
      SetListView(LVS_SMALLICON);
      SetListView(LVS_LIST);
      SetListView(LVS_SMALLICON);
      return;
    // Setting a style the list already has changes nothing, so a list shown in LVS_LIST is
    // arranged again only by way of LVS_REPORT.
    case ID_RESULTS_LIST:
      SetListView(LVS_LIST);
      SetListView(LVS_REPORT);
      SetListView(LVS_LIST);
      return;
    case ID_RESULTS_DETAILS:
      SetListView(LVS_REPORT);
      SetListView(LVS_SMALLICON);
      SetListView(LVS_REPORT);
      return;
    default:
      // Find Files, the settings and the properties are the frame's commands.
      if (CWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
      return;
  }
}

// ---- Sorting ------------------------------------------------------------------------------

// A click on the sorted column reverses its order, a click on another column keeps
// the order of the last sort. "Sort Ascending" and "Sort Descending" of the
// header's menu set the header's order before their click: that order holds.
bool CThirdView_HDD::ClickedSortOrder(int column) const {
  BOOL headerAscending = TRUE;
  const int headerColumn = header_.GetSafeHwnd() != nullptr ? header_.GetSortImage(&headerAscending) : -1;
  // The header differs from what SortByColumn last showed only if its menu has changed it. After
  // an ascending sort of column 2 a plain click there finds no difference and gives descending;
  // "Sort Descending" on column 4 makes the header differ, and its descending order is returned.
  const bool fromMenu = header_.GetSafeHwnd() != nullptr &&
                        (headerColumn != shownSortColumn_ || (headerAscending != FALSE) != shownSortAscending_);
  if (fromMenu && headerColumn == column) return headerAscending != FALSE;
  return column == sortColumn_ ? !sortAscending_ : sortAscending_;
}

// Copies the rows into a table, sorts that and fills the list again from it, since the order
// depends on the texts shown and not on a key stored with each row.
void CThirdView_HDD::SortByColumn(int column, bool ascending) {
  sortColumn_ = column;
  sortAscending_ = ascending;
  list_.SetSortImage(column, ascending ? 1 : 0);
  // Recorded together with the header's arrow: ClickedSortOrder takes a difference between the two
  // for a choice from the header's menu.
  shownSortColumn_ = column;
  shownSortAscending_ = ascending;
  const int rows = list_.GetItemCount();
  const int columns = list_.GetHeaderCtrl() != nullptr ? list_.GetHeaderCtrl()->GetItemCount() : 6;
  if (column < 0 || column >= columns) return;
  const SortKind kind = SortKindOf(column, wizard::Engine().RecoveryMode == engine::kModeFileTrace);

  // What a row keeps over the sort: its texts, box, icon and group. The rows are deleted and
  // inserted anew, so anything else a row is to keep, such as its selection, has to be added here.
  struct Row {
    std::vector<CString> texts;
    UINT state = 0;
    int image = 0;
    bool folder = false;
    bool parent = false;
  };
  std::vector<Row> table(static_cast<size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    Row& r = table[static_cast<size_t>(row)];
    for (int c = 0; c < columns; ++c) r.texts.push_back(list_.GetItemText(row, c));
    // The box is the row's state image; the same mask is used to put it back after the sort.
    r.state = list_.GetItemState(row, LVIS_STATEIMAGEMASK);
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    list_.SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    r.image = item.iImage;
    // Asked while the old rows are still there, because these tests go by the row's index in the
    // list.
    r.parent = list_.IsParentRow(row);
    r.folder = list_.IsFolderRow(row) || list_.IsTypeRow(row);
  }
  auto less = [&](const Row& a, const Row& b) {
    // The way up first, then folders, then files; each group in the column's order.
    if (a.parent != b.parent) return a.parent;
    if (a.folder != b.folder) return a.folder;
    const CString& x = a.texts[static_cast<size_t>(column)];
    const CString& y = b.texts[static_cast<size_t>(column)];
    int order = 0;
    if (kind == SortKind::Number) {
      const uint64_t p = NumberFromDigits(x), q = NumberFromDigits(y);
      // Compared and not subtracted: the values are unsigned, so 5 minus 9 would wrap to a huge
      // number.
      order = p < q ? -1 : p > q ? 1 : 0;
    } else if (kind == SortKind::Date) {
      const std::optional<double> p = DateValue(x), q = DateValue(y);
      if (p && q) order = *p < *q ? -1 : *p > *q ? 1 : 0;
    } else {
      order = x.CompareNoCase(y);
    }
    // Equal keys give false in both directions, as the sort requires; negating the ascending test
    // would not. The group tests above return earlier, so the way up and the folders stay on top
    // in descending order too.
    return ascending ? order < 0 : order > 0;
  };
  // Stable, so equal rows keep the order they had: sorting by name and then by another text column
  // leaves the names in order within each equal text.
  std::stable_sort(table.begin(), table.end(), less);

  list_.SetRedraw(FALSE);
  list_.DeleteAllItems();
  for (int row = 0; row < rows; ++row) {
    const Row& r = table[static_cast<size_t>(row)];
    list_.InsertItem(row, r.texts[0], r.image);
    for (int c = 1; c < columns; ++c) list_.SetItemText(row, c, r.texts[static_cast<size_t>(c)]);
    list_.SetItemState(row, r.state, LVIS_STATEIMAGEMASK);
  }
  list_.SetRedraw(TRUE);
  list_.Invalidate(TRUE);
}

// ---- Recover, Back --------------------------------------------------------------------------

void CThirdView_HDD::Recover(bool invalidPathMessage) {
  engine::EngineContext& ctx = wizard::Engine();
  // Has to come first: the test below reads the maps that the tree fills here.
  tree_.CollectItemsToSave();
  ResultCheckMaps& maps = list_.Maps();
  if (maps.NothingToSave()) {
    wizard::ShowMessage(kNothingTicked, engine::kMessageInformation);
    return;
  }
  engine::BrowseForSaveFolder(ctx);
  // An empty target folder after browsing means there is nowhere to save; the ticks stay as they
  // are for another try.
  if (ctx.SaveControl.TargetFolder.empty()) {
    if (invalidPathMessage) AfxMessageBox(kInvalidPath, MB_OK);  // under the program's name
    return;
  }
  SaveIntoChosenFolder();
}

// Unlike Recover this neither collects the ticks nor checks for them: the save takes what the
// shared maps hold at the time of the call.
void CThirdView_HDD::SaveAll() {
  engine::EngineContext& ctx = wizard::Engine();
  engine::BrowseForSaveFolder(ctx);
  if (ctx.SaveControl.TargetFolder.empty()) return;
  SaveIntoChosenFolder();
}

void CThirdView_HDD::SaveIntoChosenFolder() {
  ResultCheckMaps& maps = list_.Maps();
  engine::SaveSelection selection;
  // The engine gets the tree's own item handles, only cast to its type, so these items must stay
  // in the tree until the save has ended. The modal dialog keeps this function from returning
  // before then.
  for (HTREEITEM item : maps.SaveFolderItems) selection.TickedFolders.push_back(reinterpret_cast<engine::TreeItem>(item));
  // The save goes by ListCheckedFileIds, whereas the size label adds up CheckedFileIds; a change
  // to how ticks are recorded has to look after both.
  selection.TickedFileIds = maps.ListCheckedFileIds;
  selection.ResultTreeRoot = reinterpret_cast<engine::TreeItem>(tree_.GetRootItem());
  selection.Filters = RecoveryApp().FileFilters();
  CSaveProgressDlg dialog(this, std::move(selection));
  dialog.DoModal();
}

void CThirdView_HDD::OnBack() {
  engine::EngineContext& ctx = wizard::Engine();
  // Nothing may free the result lists while a worker still reads them.
  if (RecoveryApp().Host().WorkerRunning()) RecoveryApp().Host().StopAndJoinWorker();
  // A loaded snapshot leaves the scan marked as running; nothing runs any more, and
  // the scan page's Next must be free to start a new scan.
  ctx.ScanControl.Running = 0;
  ctx.ScanControl.StopOrDone = 1;
  ctx.Results.TreeItemsBuilt = 0;
  ctx.ScanControl.ShowDetails = 1;
  WizardFrameState& frame = wizard::Frame();
  frame.DrivePageActive = 0;
  frame.ScanPageActive = 1;
  frame.PastScanPage = 0;
  frame.PastFileSystemPage = 0;
  frame.ScanParametersMissing = 1;
  frame.SelectedNodeIndex = -1;
  // The controls are emptied while the engine's lists still exist: deleting tree items can move
  // the selection, and the ShowFolder that follows reads those lists.
  list_.DeleteAllItems();
  tree_.DeleteAllResults();
  list_.DeleteTempCopies();
  CResultListCtrl::ClearPreviewOnPaint = 1;
  // An extensive scan goes back to the file system page and returns from here; the other modes
  // release their own lists and carry on to the scan page below.
  switch (ctx.RecoveryMode) {
    case engine::kModeExtensiveScan:
      engine::ReleaseFatAndTreeLists(ctx);
      engine::ReleaseTreeLists(ctx);
      if (auto* fileSystems = dynamic_cast<FileSystemPageLink*>(wizard::Page(wizard::kFileSystemPage)))
        fileSystems->ShowChoosingAgain();
      wizard::ShowPage(wizard::kFileSystemPage);
      return;
    case engine::kModeFileTrace:
      engine::ReleaseCarvedFileList(ctx);
      engine::ReleaseSelectedSignatureList(ctx);
      break;
    default:
      engine::ReleaseFatAndTreeLists(ctx);
      break;
  }
  const bool logicalDrive = ctx.SourceDevice.SourceKind == engine::kSourceLogicalDrive;
  if (ScanPanelLink* panel = wizard::ScanPanel()) {
    panel->ClearSelectionFacts();
    panel->SetPromptText(logicalDrive
                             ? L"You have selected logical drive for recovery. Please click Next to continue with "
                               L"recovery."
                             : L"Please select a partition from the left panel and press Next to continue with "
                               L"recovery");
    if (logicalDrive) {
      // The drive stays chosen, so Next scans it again; a snapshot load has shown no
      // drive on the drive page, hence the drive is named from the selection.
      ShownLogicalDriveIndex = ctx.SourceSelection.EntryIndex;
      panel->ShowLogicalDriveFacts();
      panel->SetFactsCaption(L"Selected Drive Information");
      panel->HideRangeControls();
    }
  }
  if (logicalDrive) {
    // Replaces the -1 set above: the pane to choose from is hidden for a logical drive, so the
    // choice must already be made when Next is pressed.
    frame.SelectedNodeIndex = 0;
    if (ScanPageLink* scanPage = wizard::ScanPage()) scanPage->ShowTreePane(false);
  }
  // Shown last, when the frame's state and the panel's texts are already those of the scan page.
  wizard::ShowPage(wizard::kScanPage);
}
