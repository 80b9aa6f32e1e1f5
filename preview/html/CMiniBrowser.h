#pragma once
// A small browser inside a host window: it owns the document, fetches and parses
// pages on a worker (the viewers' road, CViewerWork, while the host says "Loading
// the page..."), fetches images, keeps the navigation history, makes real controls for
// form fields (a text field's only once the user clicks into it) and submits forms,
// paints through a back buffer the size of its canvas, a step at a time, selects text
// by dragging, and scrolls through BrowserWndProc. The host routes every message of
// its canvas (a control-less child dialog) to DialogProc.

#include <windows.h>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CBrowserDocument.h"
#include "CLoadingNotice.h"
#include "CMiniBrowserCallbacks.h"
#include "CViewerWork.h"
#include "DeferredPageHost.h"
#include "CStringRowArray.h"
#include "GdiHtmlRendering.h"
#include "HtmlFetch.h"
#include "ThreadCpuTime.h"

namespace preview {

// Posted to the canvas by image loaders when pictures have arrived, one at a time:
// wParam images finished, lParam images in all.
constexpr UINT BWM_IMAGESLOADED = 0x417;
// Posted by the canvas to itself when a form's push button is clicked: wParam the
// button's control id, lParam its handle. The form is submitted once the button's
// own click handling has returned, since submitting destroys the button.
constexpr UINT BWM_SUBMITFORM = 0x418;
constexpr int kMaxRedirects = 10;
// Posted by the focused field's control to the canvas when Tab or Shift+Tab is
// pressed in it: wParam 1 forward, 0 back. The control is replaced once its own
// key handling has returned.
constexpr UINT BWM_MOVEFOCUS = 0x419;
// What one step of the window's thread may spend taking a page's form fields.
constexpr ULONGLONG kControlStepMilliseconds = 50;

// What the preview around a browser decides for it.
struct BrowserPolicy {
  // What the pages make the browser hold (their text, elements and pictures) is
  // charged here; a default budget of the browser's own when null.
  std::shared_ptr<PreviewBudget> budget;
  // Asked before the page dump is written into the program's folder (a folder on
  // the drive being recovered needs the user's yes); empty: it may be written.
  std::function<bool(const std::wstring& folder)> mayWriteInto;
  // Decodes the pages' pictures: the preview's decoder, kept warm; one of the
  // browser's own when null.
  std::shared_ptr<DecoderService> decoder;
  // The files of the drive being recovered, as the program's results hold them: the
  // recovered page's place there, and every file it names that is one of them (read
  // on the picture loaders' and the page fetch's threads). Null: the page lies in
  // the root of a drive of which no file is found.
  std::shared_ptr<RecoveredDriveFiles> pageFiles;
};

class CMiniBrowser : public CMiniBrowserCallbacks {
 public:
  CMiniBrowser(HWND canvas, HWND hostWindow, HWND statusBar, HWND addressEdit, HWND backButton,
               BrowserPolicy policy = {});
  ~CMiniBrowser() override;
  CMiniBrowser(const CMiniBrowser&) = delete;
  CMiniBrowser& operator=(const CMiniBrowser&) = delete;

  // The canvas's messages; the result as a dialog procedure returns it.
  INT_PTR DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // Shows the recovered page whose temporary copy the preview wrote at `copyPath`:
  // its bytes come from the copy, and what it names is read where the page lies on
  // the drive being recovered (BrowserPolicy::pageFiles).
  void ShowRecoveredPage(const std::wstring& copyPath);

  void Relayout();
  void ClearControls();
  // `form` -1: the form of the push button with this handle and control id.
  void SubmitForm(int form, HWND control = nullptr, int controlId = 0);
  static std::wstring UrlEncode(std::wstring_view text);
  void ShowReadProgress(long long bytes, const std::wstring& total);

  int OnParseProgress(int phase, int position, int total) override;
  void KeepAnswering() override;
  void OnLinkClicked(std::u16string_view target) override;
  void OnLinkHover(bool over, std::u16string_view target) override;
  void SetPageTitle(std::u16string_view text) override;
  std::optional<std::u16string> FetchPage(std::u16string_view url) override;
  // The page at `url` (which becomes the address redirects lead to, when
  // `navigating`), read from the drive being recovered (`drive`), a resource or the
  // web; any thread but the window's. Gives up once `abandon` is set.
  static std::optional<std::u16string> FetchPageText(std::wstring& url, const std::wstring& referer, bool navigating,
                                                     RecoveredDriveFiles* drive,
                                                     const std::shared_ptr<PreviewBudget>& budget,
                                                     const std::atomic<bool>& abandon, const ReadProgress& progress,
                                                     LeftOutReason* why = nullptr);
  std::shared_ptr<HtmlPictureFetcher> PictureFetcher() override { return pictures_; }
  std::u16string ImageKey(std::u16string_view url) override;
  void OnImagesLoaded(int finished, int total) override;
  int AddForm(std::u16string_view action, std::u16string_view method) override;
  int AddFormField(const HtmlFormField& field) override;
  void MoveControl(HtmlControlHandle control, int x, int y) override;
  void Redraw(const HtmlRect& rectangle) override;

  // The document of the page shown: another once a page followed has come.
  CBrowserDocument& Document() { return *document_; }
  // Whether a page followed is still fetched or parsed.
  // Whether a page followed is still fetched or parsed, or its controls still made.
  bool LoadingPage() const { return pendingPage_ != nullptr || ControlsPending(); }
  const std::wstring& CurrentUrl() const { return currentUrl_; }
  const CStringRowArray& History() const { return history_; }
  // The page's form fields, in its order: each row the field's window (0 while the
  // focus has not reached it), name, form, kind, and the text of a text field, the
  // value of a radio button or tick box.
  const CStringRowArray& Controls() const { return controls_; }
  const CStringRowArray& Forms() const { return forms_; }

 private:
  void SetStatus(const std::wstring& text);
  void LoadPage(std::u16string_view page, const std::wstring& baseUrl);
  // The picture at `address` alone on a yellow page.
  void ShowPictureAlone(const std::wstring& address);
  // A page fetched and parsed on a worker into a document of its own, and taken on
  // the window's thread when the work ends.
  struct PageLoad;
  // From `copyPath` when given (the recovered page's own copy), else from `url`.
  void StartPageLoad(const std::wstring& url, const std::wstring& copyPath = {});
  // Whether the page shown is a recovered one (or none is shown yet): then every
  // address it names is what DecidePageAddress says it is.
  bool ShowsRecoveredPage() const { return origin_ == PageOrigin::RecoveredFile; }
  void TakeLoadedPage(WPARAM work);
  // The page shown is replaced by `document`, of `host`; the one replaced is let
  // go off the window's thread (a page of hundreds of photos took over a second to free).
  void ReplaceDocument(std::unique_ptr<DeferredPageHost> host, std::unique_ptr<CBrowserDocument> document);
  // A document of its own for a page, with the host that answers its parse.
  std::pair<std::unique_ptr<DeferredPageHost>, std::unique_ptr<CBrowserDocument>> NewDocument();
  // Lays the page out at the canvas's width and shows it from its top. A page laid
  // out on its worker at the width the canvas still has (`laidOutWidth`, with the
  // extent `extent`) is not laid out again.
  void ShowLoadedPage(int laidOutWidth = -1, const LayoutArea& extent = {});
  // Takes the page's form fields one short step at a time. The next step waits for
  // a timer, which comes only once the input and painting waiting before it are
  // done: steps posted one after another held back the user's clicks until the last.
  void MakeSomeControls();
  // Gives the field at the point (document coordinates) the focus and the click;
  // false when no field is there.
  bool ClickFieldAt(int x, int y);
  // Makes the control of field `index` on its field and gives it the focus; the
  // control that had it is let go first. False when the field takes no focus.
  bool FocusField(int index);
  // The focus to the next field in the page's order (or the one before), wrapping
  // round, the page scrolled to show it.
  void MoveFocus(bool forward);
  // Whether field `index` is one Tab stops at: shown, of a size, not hidden.
  bool TakesFocus(int index);
  // Input given while the page's fields are still taken (a step at a time), in
  // CMiniBrowserHeldInput.cpp: a click on a field not yet taken, or Tab towards one,
  // is held, and so is all the page's input after it, until the field it reaches
  // has been taken; then each is given in the order it came, where it would have
  // gone had the page been whole.
  struct HeldInput {
    UINT message = 0;  // WM_KEYDOWN, WM_KEYUP or WM_CHAR, or WM_LBUTTONDOWN for a click
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int x = 0, y = 0;  // a click's point on the page (document coordinates)
    bool forward = true;  // a Tab's way: false for Shift+Tab
  };
  bool HoldsInput() const { return !heldInput_.empty() && !givingHeldInput_; }
  void HoldInput(const HeldInput& input) { heldInput_.push_back(input); }
  // Tab (or Shift+Tab): the focus moves, or the Tab is held.
  void TabTo(bool forward);
  // Whether the field a click at the point reaches (if any) has been taken.
  bool ClickReachesTakenField(int x, int y);
  // Whether the field Tab reaches from the focused one has been taken.
  bool TabReachesTakenField(bool forward);
  // A message of the focused field's control, held while input is held: true when held.
  bool HoldsFieldInput(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
  // Gives the input held, in order, as far as the fields taken let it go.
  void GiveHeldInput();
  // A click held, given at its point on the page as the canvas would have taken it.
  void GiveHeldClick(int x, int y);
  // What the focused control holds goes into its field's record and drawing.
  void ReadFocusedControl();
  // The focused control is read and destroyed; its field is drawn again.
  void ReleaseFocusedControl();
  // Destroys the focused field's control, its own window procedure given back first.
  void DestroyFocusedWindow(HWND control);
  // A tick box ticked or unticked, a radio button chosen (the others of its group let go).
  void ClickCheckField(int index);
  // The field's drawing after its record changed.
  void RedrawField(int index);
  BrowserElement* FieldElement(int index);
  static LRESULT CALLBACK FocusedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The page's content changed where `rectangle` lies (window coordinates; null: all
  // of it): that part is painted again.
  void Repaint(const RECT* rectangle = nullptr);
  bool ControlsPending() const { return pageHost_ && pageHost_->ControlsPending(); }
  // Whether the step taking fields has taken its time (never outside one).
  bool StepOver() const;
  // Appends a history row; the page's text is kept in it while the budget takes it.
  void RememberPage(const std::wstring& url, std::u16string_view page);
  // Where the text of each page is written, beside the program (empty: the user
  // said no to writing there); and the writing, on the page's worker.
  std::wstring PageDumpPath() const;
  static void WritePageDump(const std::wstring& path, std::u16string_view page);
  // Tells the scroll procedure the page's extent.
  void SetContentSize(const LayoutArea& extent);
  void ReplaceBackBuffer();
  // The page was scrolled by (dx, dy): the back buffer's picture moves with the
  // window's, and what it uncovered is painted.
  void OnScrolled(int dx, int dy);
  void Paint();
  // Paints the next step of the page into the back buffer and shows the whole buffer:
  // the screen always shows what the buffer holds, so that a scroll of the window's
  // pixels moves exactly what the buffer's scroll moves.
  void PaintStep();
  // The wheel turned by `delta` over the page (or its focused field), `at` the
  // pointer: the page scrolls three lines a notch.
  void OnWheel(int delta, LPARAM at);
  void OnMouseMove(int x, int y);
  void OnLeftButtonDown(int x, int y);
  // The pictures that arrived are shown: a batch at a time, however many come.
  void OnPicturesArrived();
  void TakeArrivedPictures();
  // Lays the page out again for pictures whose boxes changed, as soon as the last
  // layout's cost allows: however many pictures arrive, the window's thread spends
  // at most a fifth of its time laying out for them.
  void ScheduleRelayout();
  void RelayoutForPictures();
  // "Loaded Image ..." while pictures load, the page's statistics once all are in place.
  void ShowImageCounts();
  // The pictures on the part of the page shown are loaded before the others.
  void PreferVisiblePictures();
  int ScrollPosition(UINT message) const { return static_cast<int>(::SendMessageW(canvas_, message, 0, 0)); }

  HWND canvas_, hostWindow_, statusBar_, addressEdit_, backButton_;
  const std::shared_ptr<PreviewBudget> budget_;
  const std::function<bool(const std::wstring&)> mayWriteInto_;
  // The drive being recovered, shared with the picture loaders and the page fetches.
  const std::shared_ptr<RecoveredDriveFiles> pageFiles_;
  // Where the page shown came from; a recovered file until a page of the web is shown.
  PageOrigin origin_ = PageOrigin::RecoveredFile;
  // Set once a recovered page was asked for: this browser never reaches the web.
  bool showsRecoveredPages_ = false;
  // Shared with the image loaders, which may finish a read or a decode after this browser is gone.
  const std::shared_ptr<BrowserPictureFetcher> pictures_;
  const std::shared_ptr<PictureImageDecoder> decoder_;
  BudgetCharge historyCharge_;  // the page texts the history keeps
  std::wstring currentUrl_;
  std::wstring savedStatus_;
  CStringRowArray history_;
  // The document shown and the host that answers it; the host goes after the document.
  std::unique_ptr<DeferredPageHost> pageHost_;
  std::unique_ptr<CBrowserDocument> document_;
  CViewerWork pageWork_;
  std::shared_ptr<PageLoad> pendingPage_;
  CLoadingNotice loading_;
  std::wstring shownTitle_;  // the host's text once no page loads
  CViewerWork retiring_;
  HBITMAP backBuffer_ = nullptr;
  POINT dragAnchor_{}, dragPoint_{};
  CStringRowArray controls_;
  CStringRowArray forms_;
  // The page's form fields, by the elements' `field`.
  struct Field {
    int row = 0;  // in controls_
    HtmlFormField::Kind kind = HtmlFormField::Kind::kText;
    int maximumLength = 0;
    bool multiline = false, password = false, wrapped = false, hidden = false;
    bool checked = false;
    std::shared_ptr<const CStringRowArray> options;
    int selected = 0;
    int firstShownLine = 0;  // a text area's, as its control left it
  };
  std::vector<Field> fields_;
  std::vector<BrowserElement*> fieldElements_;  // by field; found again once stale
  bool fieldElementsStale_ = true;
  // The one field with a control: the focus is in it.
  int focused_ = -1;
  HWND focusedControl_ = nullptr;
  HFONT focusedFont_ = nullptr;
  WNDPROC focusedControlProc_ = nullptr;
  // The values of a focused list's options, held as its item data.
  std::vector<std::unique_ptr<std::wstring>> optionValues_;
  BudgetCharge optionsCharge_;
  // The painting under way: the part of the page out of date in the back buffer
  // (client coordinates, empty: none) is painted a step at a time (PaintRequest),
  // each next step on a timer, after the input and the other painting waiting.
  struct PaintPass {
    bool running = false;
    int resumeAt = 0;
    int scrollX = 0, scrollY = 0;
    RECT clip{};
  };
  PaintPass paintPass_;
  RECT dirty_{};  // out of date and not yet in a pass
  bool controlsTimer_ = false;
  bool paintTimer_ = false;
  const CThreadCpuStopwatch* controlStep_ = nullptr;
  std::u16string hoveredUrl_;
  bool hasHoveredUrl_ = false;
  int navigating_ = 0;
  int fontHeight_ = 15;
  std::u16string face_ = u"Arial";
  int lastParseReport_ = -1;
  ULONGLONG lastAnswered_ = 0;  // when KeepAnswering last took the sent messages
  // Set by a loader that posted BWM_IMAGESLOADED, cleared when the window takes the
  // arrivals: one notice stands for every picture that arrives until then.
  std::atomic<bool> imagesNoticePending_{false};
  ULONGLONG arrivalsTakenAt_ = 0;
  bool arrivalsTimer_ = false;
  // When the last layout ended, and how long the next waits after it (from what
  // the last cost the window's thread).
  ULONGLONG laidOutAt_ = 0;
  ULONGLONG relayoutSpacingMs_ = 0;
  bool relayoutTimer_ = false;
  bool settingContentSize_ = false;
  std::deque<HeldInput> heldInput_;
  bool givingHeldInput_ = false;
};

}  // namespace preview
