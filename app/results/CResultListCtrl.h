// The file list of the results page: the folders and files of the folder chosen in
// the results tree, as the engine's list fillers write them. A row is known by its
// texts: "Parent..." for the way up, "Folder" or "Deleted Folder" in the type
// column for folders, and the ID column (a file's ID, a folder's tree item).
// Deleted items are drawn in red, ticked rows in bold. The list owns the check maps
// that keep its boxes and the tree's in step. It stands on the toolkit's report
// list, whose header the results page hands to a toolkit header (sort arrow, menu).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CUiListCtrl.h"
#include "Framework.h"
#include "ResultCheckMaps.h"
#include "ResultHitTest.h"
#include "ResultPreviewCopy.h"

class CResultTreeCtrl;
class RecoveredPageFiles;

// Rows kept by the list's owner instead of by the control (a list of owner data):
// the control holds only how many there are and asks for what it shows, so a
// million rows cost their owner a few bytes each and go in and out at once.
class ResultRowSource {
 public:
  virtual CString RowText(int row, int column) = 0;
  virtual bool RowChecked(int row) = 0;
  virtual void SetRowChecked(int row, bool checked) = 0;

 protected:
  ~ResultRowSource() = default;
};

// The preview copies of a run: every "tmp<n>.<ext>" name handed out, by its
// number, and the number tried first for the next one (numbers only grow).
struct TempCopyRecord {
  std::map<int, CString> TempCopyFiles;
  int TempCopyCounter = 0;
};

class CResultListCtrl : public CUiListCtrl {
 public:
  static constexpr UINT kId = 165;

  explicit CResultListCtrl(engine::EngineContext& ctx);
  ~CResultListCtrl() override;

  // The results page's list edits its labels (rename); the Find Files list does not,
  // and keeps its rows itself (`ownerRows`).
  BOOL Create(CWnd* parent, bool editLabels = false, ResultRowSource* ownerRows = nullptr);
  // With rows of its owner: the owner has this many rows now; those it had stay as they were.
  void SetOwnerRowCount(int rows);
  void SetTree(CResultTreeCtrl* tree) { tree_ = tree; }
  ResultCheckMaps& Maps() { return maps_; }

  // The header shows the list's own column images: "File Name" and "Type" carry
  // theirs; called again whenever the columns are built anew.
  void SetHeaderImages();
  // The icon of one header item (the list rewrites an item's format when its column changes).
  void SetHeaderImage(int index);

  // A row as the engine's fillers give it.
  void AddRow(const CString& name, const CString& type, const CStringArray& columns);

  int IdColumn() const;
  bool IsParentRow(int row) const;
  bool IsFolderRow(int row) const;
  bool IsTypeRow(int row) const;  // File Trace: a file type's folder row
  std::optional<uint64_t> RowId(int row) const;
  HTREEITEM FolderItemOfRow(int row) const;

  bool IsRowChecked(int row) const;
  void SetRowChecked(int row, bool checked);
  // Every row's box from the maps and the tree.
  void SyncChecks();

  // Where the last press of a mouse button on the list landed, taken before the
  // list scrolls a partly shown row into view under the mouse: the click and
  // double-click notifications act on this row, not on the one below the point
  // once the list has moved or the mouse has gone on.
  const ListRowHit& PressedHit() const { return press_.Landed(); }
  // Ticks or unticks the row as a click on its box does; false for a row without one.
  bool ToggleRowBox(int row);
  LRESULT OnCustomDraw(NMLVCUSTOMDRAW* draw);

  // ---- Renaming (ResultListRename.cpp) ----
  // F2 and "Re&name": the label edit of the selected row.
  void BeginRename();
  // The label edit begins (false refuses it) and ends with the new text (null: cancelled).
  // Only F2, "Re&name" and the list's own second click on the name of the selected
  // row begin one: a second click anywhere else on the row previews it, no more.
  bool RenameBegun(int row);
  void RenameEnded(int row, const wchar_t* text);

  // F2 and the context-menu key, before the list sees them; and the keys that move
  // the selection (ResultListKeys.cpp).
  BOOL PreTranslateMessage(MSG* message) override;
  // Where the context-menu key asks for the menu (the page that owns the list).
  void SetContextMenuHandler(std::function<void()> handler) { contextMenu_ = std::move(handler); }

  // ---- The preview road (ResultListPreview.cpp) ----
  // A click on a row away from its box: the file is copied to the temporary folder
  // and shown in the preview pane; folders and the way up show the placeholder.
  // Asked for here, made once no input waits and no other row was asked for within
  // 0.15 s: of clicks that come faster, or faster than previews, only the last is
  // previewed.
  void PreviewClickedRow(int row);
  // The selection moved, however (the keys, a click, a typed name, the owner): the
  // same for the row it rests on once it pauses (or every 0.5 s while a moving key
  // other than a typed name moves it on), found then. Nothing else is done for a
  // move, so that the selection keeps pace with a held key.
  void PreviewSelectedRow();
  // Shows the path in the preview pane when `show` is nonzero (an empty path: the placeholder).
  void ShowPreviewOfFile(CString path, int show);
  // A file row with no content to show (nothing of it could be copied): the pane
  // shows no other file's, and says why.
  void ShowPreviewRefusal(const std::u16string& why);
  // 1 when the name's extension has a viewer; else the pane shows its placeholder.
  int CheckPreviewable(const CString& name);
  // 1 when the folder and name or the ID differ from the last file copied (and remembers them).
  int IsNewPreviewItem(const CString& folder, const CString& name, int64_t fileId);
  // Forgets the file last shown: the pane shows none, or one it could not copy.
  static void ForgetLastPreview();
  // A free "tmp<n>.<ext>" name in the temporary folder, recorded among the copies.
  CString MakeTempCopyName(const CString& name);
  // The session's item path: "\" + the tree path of the parent folder + "\" + name.
  void BuildPreviewItemPath(uint32_t parentKey, const CString& name);
  // Asks the hidden Office automation instances left by a preview to close.
  void CloseOfficeApplications();
  // Deletes every copy recorded (and the preview folder); the record stays.
  void DeleteTempCopies();
  void ForgetTempCopies() { copies_->TempCopyFiles.clear(); }
  // This list's copies go into `owner`'s record: one record for the run keeps the
  // numbers of both lists apart and lets the owner's clean-up reach every copy.
  void ShareTempCopiesOf(CResultListCtrl& owner) { copies_ = owner.copies_; }
  // Whether a file of the preview (a copy, a page's text) may be written into
  // `folder`: yes when it is not on the drive being recovered; else the user is
  // asked, once until the copies are deleted.
  bool ConfirmPreviewWriteInto(const CString& folder);
  // Set by the Back commands: the next paint of the list empties the preview pane.
  static int ClearPreviewOnPaint;

 protected:
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg BOOL OnItemChanged(NMHDR* notify, LRESULT* result);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnReflectedCustomDraw(NMHDR* notify, LRESULT* result);
  afx_msg BOOL OnGetDispInfo(NMHDR* notify, LRESULT* result);
  afx_msg LRESULT OnSetColumn(WPARAM column, LPARAM info);
  DECLARE_MESSAGE_MAP()

 private:
  using FileRecordRef = ResultFileRecord;
  // The preview asked for last, waiting for the window's input to be taken: of a
  // row clicked, or of the row the selection rests on then (`row` -1).
  struct PendingPreview {
    int row = -1;
    bool clicked = false;
    CString name;
    std::optional<uint64_t> id;
  };
  // Keeps the request as the one to make and sets the timer that makes it.
  void AskForPreview(PendingPreview request);
  // The preview asked for, when its first request has waited 0.5 s (a moving key
  // moving the selection on all the while), is made before the next input.
  void HurryLongAskedPreview();
  // The row the selection rests on: the focused row when selected, else the first
  // selected; -1 when none is.
  int SelectionRow() const;
  // The preview asked for and not yet made, made now (its timer stopped).
  void MakePendingPreviewNow();
  // The preview asked for, if its row still holds the file it held (the list may
  // have been filled anew since).
  void MakePendingPreview();
  // The preview of the row: by the click's road or by the keys' (`clicked` false).
  void PreviewRow(int row, bool clicked);
  // The copy of a file row out of the source into the temporary folder, shown when written.
  void CopyAndShow(int row, bool clicked);
  // Writes the preview copy `copyName` of the file into the temporary folder `folder`
  // (the page shown last copies no more of its files); why not, when it could not.
  bool WritePreviewCopy(const FileRecordRef& file, const CString& folder, const CString& copyName,
                        std::u16string* whyNot);
  // The files of the drive being recovered for the page of a preview, in the folder
  // of key `pageFolderKey` (none: a file of no folder): what it names is looked up
  // and copied on the threads that ask (RecoveredPageFiles.h); any other preview
  // offers none.
  void OfferPageFiles(std::optional<uint32_t> pageFolderKey, const CString& pageName);
  // The last page's files: no more is looked up or copied for it.
  void WithdrawPageFiles();
  std::shared_ptr<RecoveredPageFiles> pageFiles_;
  int SmallIconOf(const CString& name, bool folder);
  // ---- The keys that move the selection (ResultListKeys.cpp) ----
  // Up, Down, Page Up, Page Down, Home and End (`MoveByPresses`) and a typed name
  // (`MoveByTypedName`) move the selection themselves, by this press and the presses
  // that wait behind it (a held key's repeats, or the key pressed again and again):
  // one step (one move, one scroll, one paint) however many, so that the selection
  // keeps pace with the keys however long a step takes the window, and stops where
  // they leave it once they are let go. False for a message that is none of them,
  // with Shift or Ctrl down, or no row focused and selected: the list takes the key
  // as it is.
  bool TakeMovingKey(const MSG& message);
  bool MoveByPresses(const MSG& message);
  bool MoveByTypedName(const MSG& message);
  // The row `presses` presses of the key lead to from row `from`, as the list moves.
  int RowAfterPresses(WPARAM key, int from, int presses) const;
  // The row when it is selected, else -1.
  int KeyedRow(int row) const;
  // The target row alone selected, focused and shown, as a key leaves it, and painted.
  void SelectRowAsKeysDo(int from, int target);
  // The name typed so far and the time of its last character (the keyboard's).
  CString typedName_;
  std::optional<DWORD> typedNameTime_;
  // The results page shows its busy cursor (a preview is being prepared).
  static bool ResultsPageBusy();

  // Shared by every list of the run, so that a file last previewed from either list is not copied again.
  static CString LastPreviewText;
  static int64_t LastPreviewId;
  CString tempCopyName_;
  TempCopyRecord ownCopies_;
  TempCopyRecord* copies_ = &ownCopies_;
  std::optional<PendingPreview> pendingPreview_;
  // When the first request the pending preview answers was made (GetTickCount64),
  // and whether its timer's message was posted to hurry it.
  ULONGLONG previewAskedSince_ = 0;
  bool previewHurried_ = false;
  // The user's answer to writing the preview's files onto the source drive, asked
  // once until the copies are deleted (a new scan, Back, exit).
  std::optional<bool> previewWriteAnswer_;

 private:
  engine::EngineContext& ctx_;
  CResultTreeCtrl* tree_ = nullptr;
  ResultPress<ListRowHit> press_;
  ResultRowSource* ownerRows_ = nullptr;
  ResultCheckMaps maps_;
  CImageList states_;
  // The header's images (the column icons the resources hold).
  CImageList headerImages_;
  HCURSOR hoverCursor_ = nullptr;
  CFont boldFont_;
  std::unordered_map<std::wstring, int> iconByExtension_;
  CString renameOldName_;
  int renameRow_ = -1;
  // Set while F2 or "Re&name" asks the list for its label edit.
  bool renameAsked_ = false;
  std::function<void()> contextMenu_;
};
