/*
 * Shows recovery results as a report list with check boxes. Its rows are either stored in the
 * control through AddRow or, when Create is given a row source, asked for as they are needed. A
 * stored row's kind is read back from its texts, and its number column links it to a file id or a
 * tree item. Checks of stored rows live in the tree and the shared maps: a toggle changes those
 * first, then SyncChecks rewrites the boxes from them. Painting reads the same texts and boxes to
 * choose colours and font.
 */
#include "CResultListCtrl.h"

#include <shellapi.h>

#include <algorithm>

#include "CResultTreeCtrl.h"
#include "EngineContext.h"
#include "ResourceIds.h"
#include "ResultFolders.h"

namespace {

constexpr COLORREF kDeletedText = RGB(255, 0, 0);
constexpr COLORREF kParentBackground = RGB(255, 202, 149);
// State image numbers count from 1 and 0 draws no box. INDEXTOSTATEIMAGEMASK moves the number to
// bit 12, so a checked row has state 0x2000.
constexpr int kNoBox = 0, kUncheckedBox = 1, kCheckedBox = 2;
// The column icons in the header's image list, in this order; the resources hold
// "File Name"'s and "Type"'s only, and an icon they lack adds nothing.
constexpr UINT kHeaderIconIds[] = {163, 162, IDI_COLUMN_NAME, IDI_COLUMN_TYPE, 166, 167, 165};
constexpr int kHeaderImageItems = 7;

// With SHGFI_USEFILEATTRIBUTES the shell goes by the name and the given attribute alone, so the
// file need not exist on this computer.
int SmallIconOfName(const CString& name, bool folder) {
  SHFILEINFOW info{};
  ::SHGetFileInfoW(name, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                   SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
  return info.iIcon;
}

}  // namespace

BEGIN_MESSAGE_MAP(CResultListCtrl, CUiListCtrl)
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_NOTIFY_REFLECT_EX(NM_CUSTOMDRAW, OnReflectedCustomDraw)
  ON_NOTIFY_REFLECT_EX(LVN_GETDISPINFOW, OnGetDispInfo)
  ON_NOTIFY_REFLECT_EX(LVN_ITEMCHANGED, OnItemChanged)
  ON_MESSAGE(LVM_SETCOLUMNW, OnSetColumn)
END_MESSAGE_MAP()

CResultListCtrl::CResultListCtrl(engine::EngineContext& ctx) : ctx_(ctx) {
  boldFont_.CreateFont(14, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  HINSTANCE resources = AfxGetResourceHandle();
  if (headerImages_.Create(16, 16, ILC_MASK | ILC_COLOR16, 0, 7)) {
    for (UINT id : kHeaderIconIds) {
      // Drawn at 48 pixels and scaled down by the image list.
      auto icon = static_cast<HICON>(::LoadImageW(resources, MAKEINTRESOURCEW(id), IMAGE_ICON, 48, 48, 0));
      if (icon == nullptr) continue;
      // The image list takes its own copy of the picture, so the icon can be destroyed straight
      // after.
      ImageList_AddIcon(headerImages_.GetSafeHandle(), icon);
      ::DestroyIcon(icon);
    }
  }
  // Not shared, so that the destructor may destroy it.
  hoverCursor_ = static_cast<HCURSOR>(::LoadImageW(resources, MAKEINTRESOURCEW(IDC_HAND_POINT), IMAGE_CURSOR, 0, 0,
                                                   LR_DEFAULTSIZE));
}

CResultListCtrl::~CResultListCtrl() {
  if (hoverCursor_ != nullptr) ::DestroyCursor(hoverCursor_);
}

// Call this once the columns exist, since only header items already present get an icon. The
// header uses the list without owning it, so headerImages_ has to outlive that use.
void CResultListCtrl::SetHeaderImages() {
  CHeaderCtrl* header = GetHeaderCtrl();
  if (header == nullptr || headerImages_.GetSafeHandle() == nullptr) return;
  header->SendMessage(HDM_SETIMAGELIST, HDSIL_NORMAL, reinterpret_cast<LPARAM>(headerImages_.GetSafeHandle()));
  const int items = std::min(kHeaderImageItems, header->GetItemCount());
  for (int index = 0; index < items; ++index) SetHeaderImage(index);
}

void CResultListCtrl::SetHeaderImage(int index) {
  CHeaderCtrl* header = GetHeaderCtrl();
  HDITEMW item{};
  // The present format is read first, so that adding the image flag keeps the column's alignment
  // and text bits.
  item.mask = HDI_FORMAT;
  if (header == nullptr || index < 0 || index >= kHeaderImageItems || !header->GetItem(index, &item)) return;
  item.mask = HDI_FORMAT | HDI_IMAGE;
  item.fmt |= HDF_IMAGE;
  item.iImage = index;
  header->SetItem(index, &item);
}

// A new alignment from the header's menu rewrites the column's header item: its icon stays.
LRESULT CResultListCtrl::OnSetColumn(WPARAM column, LPARAM) {
  // The control has to make its change first, or it would overwrite the icon set here. A zero
  // result means that the change failed.
  const LRESULT result = Default();
  if (result != 0 && headerImages_.GetSafeHandle() != nullptr) SetHeaderImage(static_cast<int>(column));
  return result;
}

// The list's own handling of a move only over the rows the hover cursor shows over.
void CResultListCtrl::OnMouseMove(UINT flags, CPoint point) {
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int row = HitTest(&hit);
  if (row < 0 || IsParentRow(row)) return;
  CUiListCtrl::OnMouseMove(flags, point);
}

// The hover cursor over every row but the way up, unless the page shows the busy
// one: given as the system asks for the cursor (each move, and once a busy time
// ends), so that no other shows in between.
BOOL CResultListCtrl::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
  // The header is a child window whose cursor requests also reach the list, with another window
  // given. The HTCLIENT test leaves out the scroll bars and the border.
  if (window == this && hitTest == HTCLIENT && hoverCursor_ != nullptr && !ResultsPageBusy()) {
    CPoint point;
    ::GetCursorPos(&point);
    ScreenToClient(&point);
    LVHITTESTINFO hit{};
    hit.pt = point;
    const int row = HitTest(&hit);
    if (row >= 0 && !IsParentRow(row)) {
      ::SetCursor(hoverCursor_);
      // TRUE ends the handling; passing the message on could put another cursor in place of this
      // one.
      return TRUE;
    }
  }
  return CUiListCtrl::OnSetCursor(window, hitTest, message);
}

BOOL CResultListCtrl::OnReflectedCustomDraw(NMHDR* notify, LRESULT* result) {
  *result = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(notify));
  // TRUE keeps the notification from the parent window; the drawing answer itself travels in
  // result.
  return TRUE;
}

BOOL CResultListCtrl::Create(CWnd* parent, bool editLabels, ResultRowSource* ownerRows) {
  if (!CListCtrl::Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
                             (editLabels ? LVS_EDITLABELS : 0) | (ownerRows != nullptr ? LVS_OWNERDATA : 0),
                         CRect(0, 0, 0, 0), parent, kId))
    return FALSE;
  // The source is borrowed: only its pointer is kept, so it must live as long as the list may ask
  // for rows.
  ownerRows_ = ownerRows;
  // The owner's rows tell their boxes too.
  if (ownerRows_ != nullptr) SendMessage(LVM_SETCALLBACKMASK, LVIS_STATEIMAGEMASK);
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  SHFILEINFOW info{};
  // The returned handle is the system's small image list, into which the indexes from SmallIconOf
  // point. The name "file" is only a placeholder for the call.
  auto images = reinterpret_cast<HIMAGELIST>(::SHGetFileInfoW(
      L"file", FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
  // The system's list is shared: the list must not destroy it.
  ModifyStyle(0, LVS_SHAREIMAGELISTS);
  if (images != nullptr) SendMessage(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  // Our own boxes, so the control never flips a box by itself.
  if (states_.Create(IDB_LIST_STATES, 16, 1, RGB(255, 255, 255)))
    SendMessage(LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(states_.GetSafeHandle()));
  return TRUE;
}

// The system's icon depends on the extension alone here, and asking the shell for
// every row of a long list costs more than the row itself.
int CResultListCtrl::SmallIconOf(const CString& name, bool folder) {
  const int dot = name.ReverseFind(L'.');
  // One cache key for each kind of icon: "a.tar.gz" gives ".GZ", and a name without a dot gives
  // the empty key. Folders share "/", which cannot clash because every extension key starts with a
  // dot.
  CString key = folder ? CString(L"/") : dot >= 0 ? name.Mid(dot) : CString();
  key.MakeUpper();
  const std::wstring text(static_cast<LPCWSTR>(key));
  auto known = iconByExtension_.find(text);
  if (known != iconByExtension_.end()) return known->second;
  const int icon = SmallIconOfName(name, folder);
  iconByExtension_.emplace(text, icon);
  return icon;
}

void CResultListCtrl::AddRow(const CString& name, const CString& type, const CStringArray& columns) {
  // A "-" in the first extra column marks a File Trace type row, which also gets the folder icon.
  // It lands in list column 2, where IsTypeRow looks for it.
  const bool folder = type == L"Folder" || type == L"Deleted Folder" ||
                      (columns.GetSize() > 0 && columns[0] == L"-");
  const bool parent = name.CompareNoCase(L"Parent...") == 0;
  // The row, its icon and its box in one insertion.
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
  item.iItem = GetItemCount();
  item.pszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(name));
  item.iImage = SmallIconOf(name, folder || parent);
  item.state = INDEXTOSTATEIMAGEMASK(parent ? kNoBox : kUncheckedBox);
  item.stateMask = LVIS_STATEIMAGEMASK;
  const int row = static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return;
  SetItemText(row, 1, type);
  // Name and type take columns 0 and 1, so columns[0] goes to list column 2 and columns[3] to
  // column 5, the two places IdColumn names.
  for (int column = 0; column < static_cast<int>(columns.GetSize()); ++column)
    SetItemText(row, column + 2, columns[column]);
}

// The flags keep the scroll position and avoid a full repaint when the count changes. Stored rows
// are unaffected.
void CResultListCtrl::SetOwnerRowCount(int rows) {
  if (ownerRows_ != nullptr) SetItemCountEx(rows, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

// What the control shows of an owner's row: its texts, its icon and its box.
BOOL CResultListCtrl::OnGetDispInfo(NMHDR* notify, LRESULT* result) {
  *result = 0;
  // FALSE lets the parent window see the request when the rows are stored in the control.
  if (ownerRows_ == nullptr) return FALSE;
  LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(notify)->item;
  if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
    const CString text = ownerRows_->RowText(item.iItem, item.iSubItem);
    ::lstrcpynW(item.pszText, text, item.cchTextMax);
  }
  if ((item.mask & LVIF_IMAGE) != 0 && item.iSubItem == 0)
    item.iImage = SmallIconOf(ownerRows_->RowText(item.iItem, 0), false);
  // The control asks for the box only because Create put the state image bits into the callback
  // mask.
  if ((item.mask & LVIF_STATE) != 0 && (item.stateMask & LVIS_STATEIMAGEMASK) != 0) {
    item.state = (item.state & ~LVIS_STATEIMAGEMASK) |
                 INDEXTOSTATEIMAGEMASK(ownerRows_->RowChecked(item.iItem) ? kCheckedBox : kUncheckedBox);
  }
  return TRUE;
}

BOOL CResultListCtrl::PreTranslateMessage(MSG* message) {
  if (message->hwnd == m_hWnd && TakeMovingKey(*message)) return TRUE;
  // Only keys sent to the list itself are taken, so an open label editor, being a window of its
  // own, keeps its keys.
  if (message->message == WM_KEYDOWN && message->hwnd == m_hWnd) {
    switch (message->wParam) {
      case VK_F2:
        BeginRename();
        return TRUE;
      case VK_APPS:
        // The selection mark is -1 when there is none; the key is used up even if no menu opens.
        if (contextMenu_ && SendMessage(LVM_GETSELECTIONMARK) >= 0) contextMenu_();
        return TRUE;
      default:
        break;
    }
  }
  return CListCtrl::PreTranslateMessage(message);
}

int CResultListCtrl::IdColumn() const { return ctx_.RecoveryMode == engine::kModeFileTrace ? 2 : 5; }

// On an owner's list GetItemText is answered through OnGetDispInfo, so this test works for both
// kinds of rows.
bool CResultListCtrl::IsParentRow(int row) const { return GetItemText(row, 0).CompareNoCase(L"Parent...") == 0; }

bool CResultListCtrl::IsFolderRow(int row) const {
  const CString type = GetItemText(row, 1);
  return type.CompareNoCase(L"Folder") == 0 || type.CompareNoCase(L"Deleted Folder") == 0;
}

bool CResultListCtrl::IsTypeRow(int row) const {
  return ctx_.RecoveryMode == engine::kModeFileTrace && GetItemText(row, IdColumn()) == L"-";
}

// Gives the number column's value, or nothing when the text is empty or holds anything but digits,
// such as the "-" of a type row.
std::optional<uint64_t> CResultListCtrl::RowId(int row) const {
  const CString text = GetItemText(row, IdColumn());
  if (text.IsEmpty()) return std::nullopt;
  uint64_t value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c < L'0' || c > L'9') return std::nullopt;
    // Checked before multiplying, so that even a following 9 fits: the largest value let through
    // is 1844674407370955160, which becomes at most 18446744073709551609.
    if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
  }
  return value;
}

// A folder row's number is its tree item's handle written in decimal, so it is usable only while
// that item exists. A number of 0 gives null.
HTREEITEM CResultListCtrl::FolderItemOfRow(int row) const {
  if (!IsFolderRow(row)) return nullptr;
  const std::optional<uint64_t> id = RowId(row);
  return id ? reinterpret_cast<HTREEITEM>(static_cast<uintptr_t>(*id)) : nullptr;
}

bool CResultListCtrl::IsRowChecked(int row) const {
  if (ownerRows_ != nullptr) return row >= 0 && row < GetItemCount() && ownerRows_->RowChecked(row);
  // Shifting by 12 undoes INDEXTOSTATEIMAGEMASK: 0x2000 becomes 2, the checked box.
  return (GetItemState(row, LVIS_STATEIMAGEMASK) >> 12) == static_cast<UINT>(kCheckedBox);
}

// For an owner's row this changes the source and repaints the row. For a stored row it changes
// only the box shown, not the tree or the maps.
void CResultListCtrl::SetRowChecked(int row, bool checked) {
  if (ownerRows_ != nullptr) {
    if (row < 0 || row >= GetItemCount()) return;
    ownerRows_->SetRowChecked(row, checked);
    RedrawItems(row, row);
    return;
  }
  if (IsParentRow(row)) return;
  SetItemState(row, INDEXTOSTATEIMAGEMASK(checked ? kCheckedBox : kUncheckedBox), LVIS_STATEIMAGEMASK);
}

void CResultListCtrl::SyncChecks() {
  const int rows = GetItemCount();
  for (int row = 0; row < rows; ++row) {
    if (IsParentRow(row)) {
      SetItemState(row, INDEXTOSTATEIMAGEMASK(kNoBox), LVIS_STATEIMAGEMASK);
      continue;
    }
    bool checked = false;
    if (IsTypeRow(row)) {
      // A type row has no number, so it is matched by name against the items directly under the
      // tree's root. Without a tree it shows unchecked.
      for (HTREEITEM item = tree_ != nullptr ? tree_->GetChildItem(tree_->GetRootItem()) : nullptr;
           item != nullptr && !checked; item = tree_->GetNextSiblingItem(item))
        checked = tree_->GetItemText(item) == GetItemText(row, 0) && tree_->GetCheckState(item) == 1;
    } else if (IsFolderRow(row)) {
      checked = maps_.CheckedFolderItems.count(FolderItemOfRow(row)) != 0;
    } else if (const std::optional<uint64_t> id = RowId(row)) {
      // File ids are kept as 32 bits; the range test stops a larger number from being cut down to
      // another file's id.
      checked = *id <= UINT32_MAX && maps_.CheckedFileIds.count(static_cast<uint32_t>(*id)) != 0;
    }
    SetRowChecked(row, checked);
  }
}

void CResultListCtrl::OnLButtonDown(UINT flags, CPoint point) {
  // Recorded before the base handling, which can run until the button is released and send
  // notifications meanwhile.
  press_.Record(*this, point);
  CUiListCtrl::OnLButtonDown(flags, point);
}

void CResultListCtrl::OnLButtonDblClk(UINT flags, CPoint point) {
  press_.Record(*this, point);
  CUiListCtrl::OnLButtonDblClk(flags, point);
}

void CResultListCtrl::OnRButtonDown(UINT flags, CPoint point) {
  press_.Record(*this, point);
  CUiListCtrl::OnRButtonDown(flags, point);
}

// Returns false, with nothing changed, for a row out of range, the way up, or a list without a
// tree.
bool CResultListCtrl::ToggleRowBox(int row) {
  if (row < 0 || row >= GetItemCount() || IsParentRow(row) || tree_ == nullptr) return false;
  const bool check = !IsRowChecked(row);
  if (IsTypeRow(row)) {
    for (HTREEITEM item = tree_->GetChildItem(tree_->GetRootItem()); item != nullptr;
         item = tree_->GetNextSiblingItem(item))
      if (tree_->GetItemText(item) == GetItemText(row, 0)) tree_->SetCheck(item, check);
  } else if (IsFolderRow(row)) {
    if (HTREEITEM item = FolderItemOfRow(row)) tree_->SetCheck(item, check);
  } else if (const std::optional<uint64_t> id = RowId(row); id && *id <= UINT32_MAX) {
    // The id set is updated before the tree is told, so that the tree can work from the new state.
    const auto fileId = static_cast<uint32_t>(*id);
    if (check)
      maps_.CheckedFileIds.insert(fileId);
    else
      maps_.CheckedFileIds.erase(fileId);
    // The folder on show (the tree's selection) holds the row.
    tree_->FileCheckChanged(tree_->GetSelectedItem() != nullptr ? tree_->GetSelectedItem() : tree_->GetRootItem());
  }
  // All boxes are read back instead of setting just this one, so the list shows what the tree and
  // maps now hold.
  SyncChecks();
  Invalidate(TRUE);
  return true;
}

LRESULT CResultListCtrl::OnCustomDraw(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      if (ClearPreviewOnPaint != 0) {
        // Cleared before the call, so that a repaint during it does not start the same work again.
        ClearPreviewOnPaint = 0;
        ShowPreviewOfFile(CString(), 1);
      }
      // Without this answer the control would not send the per-row stage handled below.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const int row = static_cast<int>(draw->nmcd.dwItemSpec);
      draw->clrText = RGB(0, 0, 0);
      draw->clrTextBk = RGB(255, 255, 255);
      // "Deleted" is seven letters long, so this catches "Deleted Folder" as well as any other
      // type that begins with it.
      if (GetItemText(row, 1).Left(7) == L"Deleted") {
        draw->clrText = kDeletedText;
      } else if (IsParentRow(row)) {
        draw->clrText = kDeletedText;
        draw->clrTextBk = kParentBackground;
      }
      if (IsRowChecked(row)) {
        ::SelectObject(draw->nmcd.hdc, boldFont_.GetSafeHandle());
        // Tells the control that the font in the device context was changed; without it the bold
        // font might not be used for measuring and drawing the row.
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}
