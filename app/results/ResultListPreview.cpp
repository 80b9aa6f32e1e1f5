// The results list's road to the preview pane: a chosen file row is copied out of
// the source into the user's temporary folder by the engine's copy-out and the
// copy is handed to the pane; rows without a file show the pane's placeholder.
#include <cwctype>
#include <string>
#include <utility>

#include "CMainFrame.h"
#include "CMainPreviewView.h"
#include "CRecoveryApp.h"
#include "CResultListCtrl.h"
#include "CResultTreeCtrl.h"
#include "CThirdView_HDD.h"
#include "EngineContext.h"
#include "MessageDialogs.h"
#include "PreviewCopies.h"
#include "PreviewDispatch.h"
#include "PreviewSession.h"
#include "RecoveredPageFiles.h"
#include "UiEngineHost.h"
#include "UiText.h"
#include "WizardLinks.h"
#include "copyout/SaveCheckedItems.h"
#include "results/ResultStore.h"

namespace {

// The timer of the preview asked for last. A timer's message is the last a window
// is given: it comes once no input, posted message or painting waits, so clicks
// queued behind a slow step are all taken (each only changes what is asked for)
// before the one preview they end on is made. Clicks that come faster than this
// apart are a search for the file: only the last one's viewer is made.
constexpr UINT_PTR kPreviewTimerId = 0x5056;
constexpr UINT kPreviewSettleMs = 150;
// A selection that Up or Down keeps moving (held, or pressed again and again) is
// shown at least this often all the same, so that the pane follows it on the way.
constexpr ULONGLONG kPreviewLongestWaitMs = 500;
constexpr DWORD kOfficeClosePauseMs = 200;
// A hidden Office window that ignores WM_CLOSE is left after this many tries.
constexpr int kOfficeCloseTries = 10;
constexpr wchar_t kTempFolderOnSourceQuestion[] =
    L"Your temporary folder (%s) is on the drive the data is recovered from.\r\n"
    L"To preview a file, a copy of it is written there, which can overwrite the files that are being "
    L"recovered.\r\n"
    L"Do you want to write preview copies there anyway ?";
// The page preview writes the page's text beside the program.
constexpr wchar_t kProgramFolderOnSourceQuestion[] =
    L"The program's folder (%s) is on the drive the data is recovered from.\r\n"
    L"To preview a page, its text is written there, which can overwrite the files that are being "
    L"recovered.\r\n"
    L"Do you want to write preview files there anyway ?";

CString Lower(CString text) {
  text.MakeLower();
  return text;
}

CThirdView_HDD* ResultsPage() { return dynamic_cast<CThirdView_HDD*>(wizard::Page(wizard::kResultsPage)); }

CPreviewSession* Session() {
  CMainFrame* frame = RecoveryApp().MainFrame();
  return frame != nullptr ? FindPreviewSession(frame->PreviewView) : nullptr;
}

void SetNothingToPreview(int nothing, int lastPreviewable) {
  if (CPreviewSession* session = Session()) {
    session->NothingToPreview = nothing;
    session->LastPreviewable = lastPreviewable;
  }
}

void SetPreviewItemPath(const CString& path) {
  if (CPreviewSession* session = Session()) session->PreviewItemPath = path;
}

CString TempFolder(engine::EngineContext& ctx) {
  std::u16string folder = ctx.Files != nullptr ? ctx.Files->TempFolder() : std::u16string();
  if (folder.size() > 1023) folder.resize(1023);
  return ToCString(folder);
}

CString JoinPath(const CString& folder, const CString& name) {
  if (folder.IsEmpty() || folder.Right(1) == L"\\") return folder + name;
  return folder + L"\\" + name;
}

uint64_t NumberOfText(const CString& text) {
  uint64_t value = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] >= L'0' && text[i] <= L'9' && value <= (UINT64_MAX - 9) / 10) value = value * 10 + (text[i] - L'0');
  }
  return value;
}

// What the copy of one file row needs of its record.
struct RowRecord {
  CString name;
  uint32_t parentKey = 0;
  bool hasParent = false;
};

}  // namespace

CString CResultListCtrl::LastPreviewText = L"PAth";
int64_t CResultListCtrl::LastPreviewId = -1;
int CResultListCtrl::ClearPreviewOnPaint = 0;

void CResultListCtrl::ShowPreviewOfFile(CString path, int show) {
  if (show == 0) return;
  CMainFrame* frame = RecoveryApp().MainFrame();
  if (frame == nullptr) return;
  // The results page keeps the busy cursor while the pane prepares the file, for
  // the Find Files list as well.
  CThirdView_HDD* page = ResultsPage();
  if (page != nullptr) page->BeginBusyCursor(); else BeginWaitCursor();
  frame->ShowPreview(path, PreviewPathExtension(path));
  if (page != nullptr) page->EndBusyCursor(); else EndWaitCursor();
  // The pane shows no file now (a new scan clears it too): any file asked for next is new.
  if (path.IsEmpty()) ForgetLastPreview();
  if (CPreviewSession* session = Session()) session->LastPreviewable = 0;
}

void CResultListCtrl::ShowPreviewRefusal(const std::u16string& why) {
  CMainFrame* frame = RecoveryApp().MainFrame();
  if (frame == nullptr) return;
  CString reason = L"This file has nothing to show: ";
  reason += why.empty() ? CString(L"nothing of it could be copied") : ToCString(why);
  reason += L".";
  frame->ShowPreviewRefusal(reason);
  if (CPreviewSession* session = Session()) session->LastPreviewable = 0;
  // A file refused may be asked for again (its copy may succeed then).
  ForgetLastPreview();
}

bool CResultListCtrl::ResultsPageBusy() {
  CThirdView_HDD* page = ResultsPage();
  return page != nullptr && page->IsBusy();
}

int CResultListCtrl::CheckPreviewable(const CString& name) {
  if (CPreviewSession* session = Session()) session->NothingToPreview = 0;
  const CString lower = Lower(name);
  const CString extension = PreviewPathExtension(lower);
  if (CMainPreviewView::IsPreviewableExtension(lower, extension)) return 1;
  // No file is shown; the pane says why a file of this kind is not.
  if (CMainFrame* frame = RecoveryApp().MainFrame())
    frame->ShowPreview(CString(), lower.Find(L'.') >= 0 ? extension : CString());
  return 0;
}

int CResultListCtrl::IsNewPreviewItem(const CString& folder, const CString& name, int64_t fileId) {
  const CString text = Lower(JoinPath(folder, name));
  if (text.CompareNoCase(LastPreviewText) == 0 && fileId == LastPreviewId) return 0;
  LastPreviewText = text;
  LastPreviewId = fileId;
  return 1;
}

void CResultListCtrl::ForgetLastPreview() {
  LastPreviewText.Empty();
  LastPreviewId = -1;
}

CString CResultListCtrl::MakeTempCopyName(const CString& name) {
  const CString folder = TempFolder(ctx_);
  const int dot = name.ReverseFind(L'.');
  const CString extension = Lower(dot >= 0 ? name.Mid(dot + 1) : name);
  int& number = copies_->TempCopyCounter;
  CString copyName;
  CString path;
  for (;;) {
    copyName = PreviewCopyName(number, extension);
    path = JoinPath(folder, copyName);
    if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || number == INT_MAX) break;
    ++number;
  }
  // Each number names one copy: two extensions under one number would leave the
  // first copy out of the clean-up.
  copies_->TempCopyFiles[number] = path;
  if (number < INT_MAX) ++number;
  return copyName;
}

void CResultListCtrl::BuildPreviewItemPath(uint32_t parentKey, const CString& name) {
  CString path = L"\\";
  engine::TreeItem item = 0;
  const uint16_t code = ctx_.ActiveVolume.FileSystemCode;
  if (code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32) {
    if (const engine::FatFolderEntry* folder = ctx_.Results.FindFatFolder(parentKey)) item = folder->TreeItem;
  } else if (const engine::TreeFolderNode* folder = ctx_.Results.FindTreeFolder(parentKey)) {
    item = folder->TreeItem;
  }
  if (item != 0 && tree_ != nullptr) path += tree_->GetItemPath(reinterpret_cast<HTREEITEM>(item));
  // A file of the root (no folder record, or the root's own) is "\name", not "\\name".
  if (path.Right(1) != L"\\") path += L"\\";
  path += name;
  SetPreviewItemPath(path);
}

void CResultListCtrl::CloseOfficeApplications() {
  // Only hidden frames are asked to close: an automation instance a preview started
  // has no visible window, while Office the user works in has, and is left alone.
  static const wchar_t* const kOfficeClasses[] = {L"OMain",          L"PP97FrameClass", L"PP9FrameClass",
                                                  L"PP10FrameClass", L"PP11FrameClass", L"PP12FrameClass",
                                                  L"XlMain"};
  for (const wchar_t* officeClass : kOfficeClasses) {
    for (int tries = 0; tries < kOfficeCloseTries; ++tries) {
      HWND hidden = nullptr;
      for (HWND window = ::FindWindowExW(nullptr, nullptr, officeClass, nullptr); window != nullptr;
           window = ::FindWindowExW(nullptr, window, officeClass, nullptr)) {
        if (!::IsWindowVisible(window)) {
          hidden = window;
          break;
        }
      }
      if (hidden == nullptr) break;
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutW(hidden, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kOfficeClosePauseMs, &answer);
      ::Sleep(kOfficeClosePauseMs);
    }
  }
}

void CResultListCtrl::DeleteTempCopies() {
  std::vector<std::u16string> paths;
  paths.reserve(copies_->TempCopyFiles.size());
  for (const auto& [number, path] : copies_->TempCopyFiles) paths.push_back(ToU16(path));
  // The page shown (offered by this list or the Find list) copies nothing more, and
  // a read of it under way (one lookup or one copy) leaves the results before they go.
  WithdrawPageFiles();
  if (CPreviewSession* session = Session(); session != nullptr && session->PageFiles) {
    session->PageFiles->Withdraw();
    session->PageFiles = nullptr;
  }
  { std::lock_guard<std::mutex> readsLeft(ctx_.ResultsInUse); }
  engine::DeleteTempPreviewFiles(ctx_, paths);
  previewWriteAnswer_.reset();
}

bool CResultListCtrl::ConfirmPreviewWriteInto(const CString& folder) {
  // Writing a preview's file onto the drive being recovered may overwrite what is
  // still to be found. The user chose no folder here: the question names the folder
  // (the temporary folder for the copies, the program's for a page's text), keeps No
  // as its default and is asked once for the results on show; its answer holds for
  // every file a preview writes.
  if (!engine::TargetIsOnSourceVolume(ctx_, ToU16(folder))) return true;
  if (!previewWriteAnswer_) {
    CString shown = folder;
    if (shown.GetLength() > 3 && shown.Right(1) == L"\\") shown = shown.Left(shown.GetLength() - 1);
    const bool temporary = Lower(folder) == Lower(TempFolder(ctx_));
    CString question;
    question.Format(temporary ? kTempFolderOnSourceQuestion : kProgramFolderOnSourceQuestion,
                    EscapeMarkupText(shown).GetString());
    previewWriteAnswer_ = wizard::AskQuestionNoByDefault(question);
  }
  return *previewWriteAnswer_;
}

bool CResultListCtrl::WritePreviewCopy(const FileRecordRef& file, const CString& folder, const CString& copyName,
                                       std::u16string* whyNot) {
  // A later click wins: the last page copies nothing more, and its copy under way
  // (one file, at most the size of any preview copy) is all this one waits for.
  WithdrawPageFiles();
  std::lock_guard<std::mutex> resultsInUse(ctx_.ResultsInUse);
  return WriteResultPreviewCopy(ctx_, file, folder, copyName, whyNot);
}

void CResultListCtrl::WithdrawPageFiles() {
  if (pageFiles_) pageFiles_->Withdraw();
  pageFiles_.reset();
}

void CResultListCtrl::OfferPageFiles(std::optional<uint32_t> pageFolderKey, const CString& pageName) {
  WithdrawPageFiles();
  CPreviewSession* session = Session();
  if (session == nullptr) return;
  session->PageFiles = nullptr;
  if (!IsRecoveredPageName(static_cast<const wchar_t*>(pageName))) return;
  // Copies go where the page's own went, with the user's yes to that.
  pageFiles_ = std::make_shared<RecoveredPageFiles>(
      ctx_, RecoveredPageFiles::PlaceOf(ctx_, pageFolderKey.value_or(0), ToU16(pageName)), TempFolder(ctx_),
      [&host = RecoveryApp().Host()] { return host.WorkerRunning(); });
  session->PageFiles = pageFiles_;
}

void CResultListCtrl::PreviewClickedRow(int row) {
  if (row < 0 || row >= GetItemCount()) return;
  AskForPreview(PendingPreview{row, true, GetItemText(row, 0), RowId(row)});
}

void CResultListCtrl::PreviewSelectedRow() { AskForPreview(PendingPreview{}); }

void CResultListCtrl::AskForPreview(PendingPreview request) {
  if (!pendingPreview_) previewAskedSince_ = ::GetTickCount64();
  pendingPreview_ = std::move(request);
  // Set again, the timer starts its time again: one message for the last request.
  SetTimer(kPreviewTimerId, kPreviewSettleMs, nullptr);
}

void CResultListCtrl::HurryLongAskedPreview() {
  if (!pendingPreview_ || ::GetTickCount64() < previewAskedSince_ + kPreviewLongestWaitMs) return;
  // The timer's message, posted, comes before the next input (its own would wait
  // for the keys to stop), and is taken whatever input waits.
  previewHurried_ = true;
  PostMessage(WM_TIMER, kPreviewTimerId, 0);
}

int CResultListCtrl::SelectionRow() const {
  const int focused = GetNextItem(-1, LVNI_FOCUSED);
  if (focused >= 0 && (GetItemState(focused, LVIS_SELECTED) & LVIS_SELECTED) != 0) return focused;
  return GetNextItem(-1, LVNI_SELECTED);
}

BOOL CResultListCtrl::OnItemChanged(NMHDR* notify, LRESULT* result) {
  const auto* change = reinterpret_cast<const NMLISTVIEW*>(notify);
  // A row newly selected moves the selection; a row's box (its state image), a
  // row left or the focus alone (the list given the focus by Tab) do not.
  const UINT selected = change->uNewState & ~change->uOldState & LVIS_SELECTED;
  if ((change->uChanged & LVIF_STATE) != 0 && selected != 0) PreviewSelectedRow();
  *result = 0;
  return FALSE;  // the owner sees it too
}

void CResultListCtrl::OnTimer(UINT_PTR id) {
  if (id != kPreviewTimerId) {
    CUiListCtrl::OnTimer(id);
    return;
  }
  // A press or a key still waiting asks for another preview: this one waits for it,
  // unless hurried.
  const bool hurried = std::exchange(previewHurried_, false);
  if (!hurried && HIWORD(::GetQueueStatus(QS_MOUSEBUTTON | QS_KEY)) != 0) return;
  MakePendingPreviewNow();
}

void CResultListCtrl::MakePendingPreviewNow() {
  KillTimer(kPreviewTimerId);
  MakePendingPreview();
}

void CResultListCtrl::MakePendingPreview() {
  std::optional<PendingPreview> pending = std::exchange(pendingPreview_, std::nullopt);
  // A list left since (Back hides the results page) previews nothing more.
  if (!pending || !IsWindowVisible()) return;
  if (pending->row < 0) {
    // The selection's row, by the keys' road; none selected changes nothing.
    pending->row = SelectionRow();
    if (pending->row < 0) return;
  } else if (pending->row >= GetItemCount() || GetItemText(pending->row, 0) != pending->name ||
             RowId(pending->row) != pending->id) {
    return;
  }
  // A preview the selection asked for leaves the focus where the user has it
  // (Tab may have taken it on from the list before the preview came).
  const HWND focus = ::GetFocus();
  PreviewRow(pending->row, pending->clicked);
  if (!pending->clicked && focus != nullptr && ::GetFocus() != focus && ::IsWindow(focus)) ::SetFocus(focus);
}

void CResultListCtrl::PreviewRow(int row, bool clicked) {
  // The keys' road: the way up and folders show the placeholder, files their copy.
  if (!clicked) {
    if (IsParentRow(row) || IsFolderRow(row)) {
      LastPreviewText.Empty();
      SetNothingToPreview(1, 0);
      ShowPreviewOfFile(CString(), 1);
      return;
    }
    CopyAndShow(row, false);
    return;
  }
  SetPreviewItemPath(CString());
  if (IsParentRow(row)) {
    LastPreviewText.Empty();
    SetNothingToPreview(1, 0);
    ShowPreviewOfFile(CString(), 1);
    return;
  }
  const uint16_t code = ctx_.ActiveVolume.FileSystemCode;
  const bool fileTrace = ctx_.RecoveryMode == engine::kModeFileTrace;
  const bool known = code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32 ||
                     code == engine::kFileSystemNtfs;
  if (fileTrace || known) {
    if (IsFolderRow(row)) {
      LastPreviewText.Empty();
      SetNothingToPreview(1, 0);
      ShowPreviewOfFile(CString(), 1);
    } else {
      CopyAndShow(row, true);
    }
  }
}

void CResultListCtrl::CopyAndShow(int row, bool clicked) {
  const CString rowName = GetItemText(row, 0);
  const bool fileTrace = ctx_.RecoveryMode == engine::kModeFileTrace;
  const uint64_t size = fileTrace ? 0 : NumberOfText(GetItemText(row, 2));

  // The key road asks for a viewer first, the click road after the record is found;
  // a file of a kind no viewer takes is shown no further: the pane says why.
  if (!clicked && CheckPreviewable(rowName) == 0) {
    SetNothingToPreview(0, 1);
    LastPreviewText = rowName;
    return;
  }
  if (IsTypeRow(row)) {
    SetNothingToPreview(1, 0);
    ShowPreviewOfFile(CString(), 1);
    LastPreviewText = rowName;
    return;
  }

  const std::optional<uint64_t> id = RowId(row);
  if (!id || *id > UINT32_MAX) {
    ShowPreviewRefusal(u"its record is not in the results");
    return;
  }
  const auto fileId = static_cast<uint32_t>(*id);
  const CString folder = TempFolder(ctx_);

  // The record of the row: a row whose ID names no record copies nothing.
  const engine::FatFileEntry* fat = nullptr;
  const engine::TreeFileNode* quick = nullptr;
  const engine::NtfsFileNode* extensive = nullptr;
  const engine::CarvedFile* carved = nullptr;
  RowRecord record;
  const uint16_t code = ctx_.ActiveVolume.FileSystemCode;
  if (fileTrace) {
    carved = ctx_.Results.FindCarvedFile(fileId);
    if (carved != nullptr) record.name = ToCString(carved->DisplayName);
  } else if (code == engine::kFileSystemFat16 || code == engine::kFileSystemFat32) {
    fat = ctx_.Results.FindFatFile(fileId);
    if (fat != nullptr) record = {ToCString(fat->Name), fat->ParentCluster, true};
  } else if (ctx_.RecoveryMode == engine::kModeQuickScan) {
    quick = ctx_.Results.FindTreeFile(fileId);
    if (quick != nullptr) record = {ToCString(quick->Name), quick->ParentId, true};
  } else {
    extensive = ctx_.Results.FindNtfsFile(fileId);
    if (extensive != nullptr) record = {ToCString(extensive->Name), extensive->ParentId, true};
  }
  if (fat == nullptr && quick == nullptr && extensive == nullptr && carved == nullptr) {
    ShowPreviewRefusal(u"its record is not in the results");
    return;
  }

  // A file past the preview's size is not copied; the pane names it as any other.
  const bool large = !fileTrace && size > preview::kLargeFilePreviewBytes;
  const auto showLarge = [&] {
    if (record.hasParent) BuildPreviewItemPath(record.parentKey, record.name);
    ShowPreviewOfFile(L"largefile", 1);
    LastPreviewText = rowName;
  };
  if (!clicked && large) {
    showLarge();
    return;
  }
  tempCopyName_ = MakeTempCopyName(record.name);
  if (clicked && CheckPreviewable(rowName) == 0) {
    SetNothingToPreview(0, 1);
    LastPreviewText = rowName;
    return;
  }
  if (clicked && large) {
    showLarge();
    SetFocus();
    return;
  }
  if (IsNewPreviewItem(folder, record.name, fileId) == 0) return;
  if (!ConfirmPreviewWriteInto(folder)) {
    // Nothing is written: the pane shows no file rather than the last one.
    SetNothingToPreview(1, 0);
    ShowPreviewOfFile(CString(), 1);
    return;
  }
  CloseOfficeApplications();
  if (!fileTrace && record.hasParent) BuildPreviewItemPath(record.parentKey, record.name);

  // A deleted file's layout may be a guess, and its clusters another file's; a
  // sector may not read: the copy shows what a save would write, for the user
  // to judge (copyout/PreviewCopy.h decides, for every file system).
  std::u16string whyNot;
  const bool written = WritePreviewCopy({fat, quick, extensive, carved}, folder, tempCopyName_, &whyNot);
  // Never the last file's content under this file's name.
  if (!written) {
    ShowPreviewRefusal(whyNot);
    return;
  }
  OfferPageFiles(fileTrace || !record.hasParent ? std::nullopt : std::optional<uint32_t>(record.parentKey),
                 record.name);
  ShowPreviewOfFile(Lower(JoinPath(folder, tempCopyName_)), 1);
}
