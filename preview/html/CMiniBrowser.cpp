#include "CMiniBrowser.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <tuple>
#include <vector>

#include "BrowserWndProc.h"
#include "HtmlFetch.h"
#include "HtmlFormFields.h"
#include "HtmlParser.h"
#include "HtmlText.h"
#include "HtmlUrl.h"
#include "PageCharset.h"
#include "ThreadCpuTime.h"

namespace preview {

namespace {

constexpr COLORREF kBlack = 0;
constexpr UINT_PTR kArrivalsTimerId = 0x5101;
constexpr UINT_PTR kRelayoutTimerId = 0x5102;
constexpr UINT_PTR kControlsTimerId = 0x5103;
constexpr UINT_PTR kPaintTimerId = 0x5104;

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string Utf16(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }
const char16_t* Row16(const std::wstring& text) { return reinterpret_cast<const char16_t*>(text.c_str()); }

std::wstring Format(const wchar_t* format, long long a, long long b) {
  wchar_t text[128];
  std::swprintf(text, 128, format, a, b);
  return text;
}

std::wstring Entry(const CStringRowArray& table, int row, int i) {
  int length = 0;
  const char16_t* text = table.GetRow(row).Get(i, &length);
  return std::wstring(text, text + length);
}

std::wstring Extension(const std::wstring& url) {
  const std::size_t dot = url.rfind(L'.');
  return dot == std::wstring::npos ? std::wstring() : url.substr(dot + 1);
}

bool IsImageAddress(const std::wstring& url) {
  const std::wstring extension = Extension(url);
  for (const wchar_t* image : {L"jpg", L"gif", L"png"})
    if (extension.size() == 3 && StartsWithIgnoringCase(extension, image)) return true;
  return false;
}

bool IsHttp(const std::wstring& url) { return StartsWithIgnoringCase(url, L"http://") || StartsWithIgnoringCase(url, L"https://"); }

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

INT_PTR DialogResult(HWND window, LRESULT result) {
  ::SetWindowLongPtrW(window, DWLP_MSGRESULT, result);
  return TRUE;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The smallest rectangle holding both.
RECT Joined(const RECT& a, const RECT& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The client width a canvas of this size (without bars) has once its scroll bars
// show content of this extent, as BrowserWndProc shows them.
int ClientWidthBesideBars(const LayoutArea& content, int width, int height, int barWidth, int barHeight) {
  bool horizontal = false, vertical = false;
  for (int round = 0; round < 2; ++round) {
    if (content.width > width && !horizontal) {
      height -= barHeight;
      horizontal = true;
    }
    if (content.height > height && !vertical) {
      width -= barWidth;
      vertical = true;
    }
  }
  return std::max(width, 0);
}

bool IsScrollMessage(UINT message) {
  switch (message) {
    case WM_SIZE: case WM_HSCROLL: case WM_VSCROLL: case WM_MOUSEWHEEL: case WM_LBUTTONUP: case WM_CAPTURECHANGED:
    case WM_DESTROY: case SHM_SETCONTENTSIZE: case SHM_SETHPOS: case SHM_SETVPOS: case SHM_GETHPOS: case SHM_GETVPOS:
    case SHM_GETHRANGE: case SHM_GETVRANGE:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct CMiniBrowser::PageLoad {
  std::wstring url;  // the address asked for; the page's own once fetched
  std::wstring copyPath;  // the recovered page's own copy, read in place of the address
  std::wstring referer;
  std::atomic<bool> abandoned{false};  // another page was asked for, or the browser is gone
  LeftOutReason leftOut = LeftOutReason::kNone;  // why a recovered page could not be had
  std::wstring dumpPath;  // where the page's text is written once read (empty: nowhere)
  // The canvas's size without scroll bars when the page was asked for, and the
  // width the worker laid the page out at (-1: not laid out), with its extent and
  // what it cost.
  int canvasWidth = 0, canvasHeight = 0, scrollBarWidth = 0, scrollBarHeight = 0;
  int laidOutWidth = -1;
  LayoutArea extent;
  ULONGLONG layoutMilliseconds = 0;
  std::optional<std::u16string> page;
  std::unique_ptr<DeferredPageHost> host;
  std::unique_ptr<CBrowserDocument> document;  // goes first: it asks its host
};

CMiniBrowser::CMiniBrowser(HWND canvas, HWND hostWindow, HWND statusBar, HWND addressEdit, HWND backButton,
                           BrowserPolicy policy)
    : canvas_(canvas), hostWindow_(hostWindow), statusBar_(statusBar), addressEdit_(addressEdit),
      backButton_(backButton),
      budget_(policy.budget ? std::move(policy.budget) : std::make_shared<PreviewBudget>()),
      mayWriteInto_(std::move(policy.mayWriteInto)), pageFiles_(std::move(policy.pageFiles)),
      pictures_(std::make_shared<BrowserPictureFetcher>(pageFiles_)),
      decoder_(std::make_shared<PictureImageDecoder>(policy.decoder ? std::move(policy.decoder)
                                                                    : std::make_shared<DecoderService>())),
      historyCharge_(budget_, 0), optionsCharge_(budget_, 0) {
  // The page is painted beside the focused field's control, never over it.
  if (canvas_ != nullptr)
    ::SetWindowLongPtrW(canvas_, GWL_STYLE, ::GetWindowLongPtrW(canvas_, GWL_STYLE) | WS_CLIPCHILDREN);
  std::tie(pageHost_, document_) = NewDocument();
  pageHost_->Attach(*this);
}

CMiniBrowser::~CMiniBrowser() {
  // No file is looked up or copied for a page left; a read under way gives up.
  if (pageFiles_) pageFiles_->Withdraw();
  if (pendingPage_) pendingPage_->abandoned = true;
  pageWork_.Abandon();
  ClearControls();
  if (backBuffer_ != nullptr) ::DeleteObject(backBuffer_);
  // Its picture loads are abandoned (no loader tells this object anything after),
  // and it is freed off the window's thread.
  ReplaceDocument(nullptr, nullptr);
  BrowserWndProc(nullptr, 0, 0, 0);
}

std::pair<std::unique_ptr<DeferredPageHost>, std::unique_ptr<CBrowserDocument>> CMiniBrowser::NewDocument() {
  auto host = std::make_unique<DeferredPageHost>(pictures_);
  auto document = std::make_unique<CBrowserDocument>(host.get(), host->Measurer(), decoder_, budget_);
  return {std::move(host), std::move(document)};
}

void CMiniBrowser::ReplaceDocument(std::unique_ptr<DeferredPageHost> host, std::unique_ptr<CBrowserDocument> document) {
  struct Retired {
    std::unique_ptr<DeferredPageHost> host;
    std::unique_ptr<CBrowserDocument> document;  // goes first: it asks its host
  };
  auto retired = std::make_shared<Retired>();
  if (document_ != nullptr) document_->Images().Stop();
  retired->document = std::move(document_);
  retired->host = std::move(pageHost_);
  document_ = std::move(document);
  pageHost_ = std::move(host);
  paintPass_.running = false;  // what it had painted was of the page left
  heldInput_.clear();
  fieldElementsStale_ = true;
  if (retired->document == nullptr) return;
  // Its elements and pictures are freed on a worker of their own; nothing there
  // touches a window.
  constexpr std::chrono::milliseconds kFreeingTime{60000};
  retiring_.Start(canvas_, "page left", kFreeingTime, budget_->Limit(),
                  [retired](WorkGate&) mutable { retired.reset(); });
}


void CMiniBrowser::ShowRecoveredPage(const std::wstring& copyPath) {
  const std::size_t slash = copyPath.find_last_of(L"\\/");
  const std::wstring name = copyPath.substr(slash == std::wstring::npos ? 0 : slash + 1);
  const std::u16string address =
      pageFiles_ ? pageFiles_->PageUrl() : RecoveredUrlOf({std::u16string(name.begin(), name.end())}, 0);
  origin_ = PageOrigin::RecoveredFile;
  showsRecoveredPages_ = true;
  // The file's own address is its copy: read there, never looked for again.
  pictures_->SetOwnCopy(address, copyPath);
  if (IsImageAddress(copyPath)) {
    currentUrl_ = Wide(address);
    ShowPictureAlone(currentUrl_);
    return;
  }
  StartPageLoad(Wide(address), copyPath);
}

void CMiniBrowser::StartPageLoad(const std::wstring& url, const std::wstring& copyPath) {
  if (pendingPage_) pendingPage_->abandoned = true;
  auto load = std::make_shared<PageLoad>();
  load->url = url;
  load->copyPath = copyPath;
  // Only a page from the web tells the next server where the user came from.
  load->referer = IsHttp(currentUrl_) ? currentUrl_ : std::wstring();
  std::tie(load->host, load->document) = NewDocument();
  // Its pictures wait until the page is taken: no loader asks anything of this
  // browser before, nor of one left meanwhile.
  load->document->Images().HoldDownloads();
  RECT client{};
  ::GetClientRect(canvas_, &client);
  const LONG style = ::GetWindowLongW(canvas_, GWL_STYLE);
  load->scrollBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
  load->scrollBarHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  load->canvasWidth = client.right + ((style & WS_VSCROLL) ? load->scrollBarWidth : 0);
  load->canvasHeight = client.bottom + ((style & WS_HSCROLL) ? load->scrollBarHeight : 0);
  // Asked here, where a question may be asked; written by the worker once read.
  load->dumpPath = PageDumpPath();
  pendingPage_ = load;
  loading_.Begin(*CWnd::FromHandle(hostWindow_), CLoadingNotice::What::kPage);
  Repaint();
  constexpr std::chrono::milliseconds kPageTime{30000};
  pageWork_.Start(canvas_, "page", kPageTime, budget_->Limit(),
                  [load, drive = pageFiles_, budget = budget_, face = face_, fontHeight = fontHeight_](WorkGate& gate) {
                    if (!load->copyPath.empty()) {
                      // In the character set the page declares or its bytes show.
                      if (auto copy = ReadPreviewCopy(load->copyPath, budget)) load->page = DecodePage(copy->bytes);
                    } else {
                      load->page = FetchPageText(load->url, load->referer, true, drive.get(), budget, load->abandoned,
                                                 nullptr, &load->leftOut);
                    }
                    if (load->page && !gate.ContinueNow()) load->page.reset();
                    if (!load->page) return;
                    WritePageDump(load->dumpPath, *load->page);
                    // The text is held while the page loads (the parse reads a copy of it).
                    const BudgetCharge loading(budget, 2 * load->page->size() * sizeof(char16_t));
                    load->document->Load(loading ? std::u16string_view(*load->page) : std::u16string_view(), face,
                                         fontHeight, kBlack, Utf16(load->url),
                                         IsHttp(load->url) ? PageOrigin::Browsing : PageOrigin::RecoveredFile);
                    if (!gate.ContinueNow()) return;
                    // Laid out here too, at the width the canvas will have once its
                    // scroll bars show the page, as Relayout lays it out: a page of
                    // 50,000 elements held the window's thread for seconds there.
                    const CThreadCpuStopwatch layoutTime;
                    LayoutArea area{0, 0, load->canvasWidth, load->canvasHeight};
                    load->document->Layout(area);
                    const int width = ClientWidthBesideBars(area, load->canvasWidth, load->canvasHeight,
                                                            load->scrollBarWidth, load->scrollBarHeight);
                    if (width != load->canvasWidth) {
                      area = {0, 0, width, load->canvasHeight};
                      load->document->Layout(area);
                    }
                    load->extent = area;
                    load->laidOutWidth = width;
                    load->layoutMilliseconds = layoutTime.ElapsedMilliseconds();
                  });
}

void CMiniBrowser::TakeLoadedPage(WPARAM work) {
  const std::shared_ptr<PageLoad> load = pageWork_.TakeEnded(work, pendingPage_);
  if (load == nullptr) return;
  loading_.End(*CWnd::FromHandle(hostWindow_));
  // The title shown stays until a page that has one comes.
  if (hostWindow_ != nullptr) ::SetWindowTextW(hostWindow_, shownTitle_.c_str());
  Repaint();
  currentUrl_ = load->url;
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  if (!load->page || load->document->IsLoading()) {
    // Not fetched, or left unparsed: the page shown stays, and the status says why.
    if (!load->page && load->leftOut != LeftOutReason::kNone)
      SetStatus(L"The page is left out: it is " + Wide(LeftOutText(load->leftOut)) + L".");
    return;
  }
  origin_ = IsHttp(currentUrl_) ? PageOrigin::Browsing : PageOrigin::RecoveredFile;
  RememberPage(currentUrl_, *load->page);
  if (backButton_ != nullptr) ::EnableWindow(backButton_, history_.GetCount() > 1);
  load->page.reset();
  ClearControls();
  pictures_->SetPageUrl(currentUrl_);
  ReplaceDocument(std::move(load->host), std::move(load->document));
  // The forms and title the parse asked for, made here, and its controls a step at a time.
  pageHost_->Attach(*this);
  MakeSomeControls();
  document_->Images().ReleaseDownloads();
  if (addressEdit_ != nullptr) ::SetWindowTextW(addressEdit_, currentUrl_.c_str());
  relayoutSpacingMs_ = std::max<ULONGLONG>(100, 4 * load->layoutMilliseconds);
  ShowLoadedPage(load->laidOutWidth, load->extent);
  TakeArrivedPictures();
}

void CMiniBrowser::MakeSomeControls() {
  // Within what one step of the window's thread may take.
  const CThreadCpuStopwatch step;
  controlStep_ = &step;
  pageHost_->MakeControls([this] { return !StepOver(); });
  controlStep_ = nullptr;
  GiveHeldInput();
  if (ControlsPending() && !controlsTimer_)
    controlsTimer_ = ::SetTimer(canvas_, kControlsTimerId, USER_TIMER_MINIMUM, nullptr) != 0;
}

void CMiniBrowser::SetStatus(const std::wstring& text) {
  if (statusBar_ != nullptr) ::SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int CMiniBrowser::OnParseProgress(int phase, int position, int total) {
  if (phase != 0) return phase;
  // Reported at every step of the parse: the status changes once per percent.
  const int percent = total > 0 ? static_cast<int>(static_cast<long long>(position) * 100 / total) : 100;
  if (percent != lastParseReport_ || position == total) {
    lastParseReport_ = percent;
    SetStatus(Format(L"Parsing %lld of %lld", position, total));
  }
  return 0;
}

void CMiniBrowser::KeepAnswering() {
  // A page can hold this thread for seconds, more on a busy machine: a few times a
  // second the messages other threads send its windows (whoever asks whether the
  // program still answers) are taken, and nothing else: no input, no posted
  // message runs in the middle of the page.
  constexpr ULONGLONG kAnswerEveryMs = 50;
  const ULONGLONG now = ::GetTickCount64();
  if (now - lastAnswered_ < kAnswerEveryMs) return;
  lastAnswered_ = now;
  MSG message;
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void CMiniBrowser::OnLinkHover(bool over, std::u16string_view target) {
  if (!hasHoveredUrl_ || hoveredUrl_ != target) {
    if (hasHoveredUrl_) document_->InvalidateLink(hoveredUrl_);
    hoveredUrl_ = target;
    hasHoveredUrl_ = true;
  }
  if (over) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    document_->InvalidateLink(target);
    SetStatus(Wide(target));
  } else {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    SetStatus(savedStatus_);
  }
}

void CMiniBrowser::SetPageTitle(std::u16string_view text) {
  shownTitle_ = Wide(text);
  if (hostWindow_ != nullptr) ::SetWindowTextW(hostWindow_, shownTitle_.c_str());
}

void CMiniBrowser::OnLinkClicked(std::u16string_view target16) {
  std::wstring target = Wide(target16);
  if (StartsWithIgnoringCase(target, L"Submit(")) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    savedStatus_.clear();
    SubmitForm(_wtoi(target.c_str() + 7));
    return;
  }
  // A browser opened on the web browses it; one of recovered pages leads only to
  // files of the drive being recovered.
  const bool openedOnTheWeb = !showsRecoveredPages_ && history_.GetCount() == 0 && !LoadingPage() &&
                              (IsHttp(target) || StartsWithIgnoringCase(target, L"res://"));
  if (showsRecoveredPages_ || (ShowsRecoveredPage() && !openedOnTheWeb)) {
    const PageAddress address = DecidePageAddress(target16, Utf16(currentUrl_));
    if (address.leftOut != LeftOutReason::kNone) {
      SetStatus(L"The link is left out: it is " + Wide(LeftOutText(address.leftOut)) + L".");
      return;
    }
    target = Wide(address.url);
  }
  ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  savedStatus_.clear();
  if (history_.GetCount() > 0) {
    const std::wstring position = std::to_wstring(ScrollPosition(SHM_GETVPOS));
    const int last = history_.GetCount() - 1;
    if (history_.GetRow(last).GetCount() > 2) history_.SetInRow(last, 2, Row16(position));
    else history_.AppendToRow(last, Row16(position));
  }
  if (!IsImageAddress(target)) {
    SetStatus(L"From Internet");
    // Fetched and parsed on a worker: the page comes in TakeLoadedPage.
    StartPageLoad(target);
    return;
  }
  ShowPictureAlone(target);
}

void CMiniBrowser::ShowPictureAlone(const std::wstring& address) {
  if (addressEdit_ != nullptr) ::SetWindowTextW(addressEdit_, address.c_str());
  const std::wstring page = L"<body bgcolor=ffff00><img src=\"" + address + L"\"></body>";
  RememberPage(address, Utf16(page));
  ClearControls();
  // The user chose this picture: it may come from where the link points, a file of
  // the drive being recovered for a recovered page.
  document_->Load(Utf16(page), face_, fontHeight_, kBlack, Utf16(currentUrl_), origin_);
  ShowLoadedPage();
}

void CMiniBrowser::LoadPage(std::u16string_view page, const std::wstring& baseUrl) {
  pictures_->SetPageUrl(baseUrl);
  // Pages from the web may load their pictures from it; a file's page only local ones.
  document_->Load(page, face_, fontHeight_, kBlack, Utf16(baseUrl),
                  IsHttp(baseUrl) ? PageOrigin::Browsing : PageOrigin::RecoveredFile);
}

void CMiniBrowser::RememberPage(const std::wstring& url, std::u16string_view page) {
  const int row = history_.AddRow() - 1;
  history_.AppendToRow(row, Row16(url));
  const bool kept = historyCharge_.Grow(page.size() * sizeof(char16_t));
  history_.AppendToRow(row, page.data(), kept ? static_cast<int>(page.size()) : 0);
}

void CMiniBrowser::ShowLoadedPage(int laidOutWidth, const LayoutArea& extent) {
  paintPass_.running = false;  // a page of its own now: painted from its beginning
  RECT client{};
  if (laidOutWidth >= 0) {
    SetContentSize(extent);
    ::GetClientRect(canvas_, &client);
  }
  if (laidOutWidth >= 0 && client.right == laidOutWidth) {
    document_->PlaceControls();
    laidOutAt_ = ::GetTickCount64();
  } else {
    Relayout();
  }
  ::SendMessageW(canvas_, SHM_SETHPOS, 0, 0);
  ::SendMessageW(canvas_, SHM_SETVPOS, 0, 0);
  Repaint();
  ::UpdateWindow(canvas_);
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  PreferVisiblePictures();
  ShowImageCounts();
}

std::wstring CMiniBrowser::PageDumpPath() const {
  wchar_t program[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::wstring path(program, length);
  const std::size_t dot = path.rfind(L'.');
  const std::size_t slash = path.rfind(L'\\');
  // Writing beside the program may overwrite what is being recovered, when the
  // program runs from that drive: then only with the user's yes.
  if (mayWriteInto_ && !mayWriteInto_(path.substr(0, slash == std::wstring::npos ? 0 : slash + 1))) return {};
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.erase(dot);
  return path + L".txt";
}

void CMiniBrowser::WritePageDump(const std::wstring& path, std::u16string_view page) {
  if (path.empty()) return;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  ::WriteFile(file, page.data(), static_cast<DWORD>(page.size() * sizeof(wchar_t)), &written, nullptr);
  ::CloseHandle(file);
}

std::optional<std::u16string> CMiniBrowser::FetchPage(std::u16string_view url16) {
  std::wstring url = Wide(url16);
  // Only a page from the web tells the next server where the user came from.
  const std::wstring referer = IsHttp(currentUrl_) ? currentUrl_ : std::wstring();
  const std::atomic<bool> neverLeft{false};
  std::optional<std::u16string> page =
      FetchPageText(url, referer, navigating_ != 0, pageFiles_.get(), budget_, neverLeft,
                    [this](long long bytes, const std::wstring& total) { ShowReadProgress(bytes, total); });
  if (navigating_) currentUrl_ = url;
  return page;
}

std::optional<std::u16string> CMiniBrowser::FetchPageText(std::wstring& url, const std::wstring& referer,
                                                          bool navigating, RecoveredDriveFiles* drive,
                                                          const std::shared_ptr<PreviewBudget>& budget,
                                                          const std::atomic<bool>& abandon,
                                                          const ReadProgress& progress, LeftOutReason* why) {
  for (int redirects = 0; redirects <= kMaxRedirects; ++redirects) {
    if (StartsWithIgnoringCase(url, L"res://")) {
      auto bytes = ReadHtmlResource(url);
      if (!bytes) return std::nullopt;
      std::u16string page(bytes->size() / 2, u'\0');
      std::copy_n(bytes->data(), page.size() * 2, reinterpret_cast<std::uint8_t*>(page.data()));
      return page;
    }
    std::optional<FetchedBytes> fetched;
    if (IsRecoveredUrl(Utf16(url))) {
      RecoveredFileBytes file = ReadRecoveredUrl(url, drive, budget, abandon);
      if (why != nullptr) *why = file.leftOut;
      if (file.leftOut == LeftOutReason::kNone) fetched = FetchedBytes{std::move(file.bytes), {}};
    } else if (IsHttp(url)) {
      fetched = HttpGet(url, referer, progress ? progress : ReadProgress([](long long, const std::wstring&) {}));
    }
    if (!fetched) return std::nullopt;
    if (navigating && !fetched->location.empty()) {
      url = Wide(ResolveUrl(Utf16(fetched->location), Utf16(url)));
      continue;
    }
    return DecodePage(fetched->bytes);
  }
  return std::nullopt;  // a redirect loop
}

std::u16string CMiniBrowser::ImageKey(std::u16string_view url) { return ImageKeyOfUrl(url); }

void CMiniBrowser::OnImagesLoaded(int finished, int total) {
  // One notice at a time: a page of many pictures would otherwise queue a message a
  // picture, ahead of the user's clicks. The window reads the store's own counts.
  if (!imagesNoticePending_.exchange(true))
    ::PostMessageW(canvas_, BWM_IMAGESLOADED, static_cast<WPARAM>(finished), static_cast<LPARAM>(total));
}

void CMiniBrowser::OnPicturesArrived() {
  // A batch at a time: what arrives meanwhile waits for the next.
  constexpr ULONGLONG kArrivalsEveryMs = 50;
  const ULONGLONG now = ::GetTickCount64();
  if (now - arrivalsTakenAt_ >= kArrivalsEveryMs) {
    TakeArrivedPictures();
  } else if (!arrivalsTimer_) {
    arrivalsTimer_ = true;
    ::SetTimer(canvas_, kArrivalsTimerId, static_cast<UINT>(kArrivalsEveryMs - (now - arrivalsTakenAt_)), nullptr);
  }
}

void CMiniBrowser::TakeArrivedPictures() {
  arrivalsTakenAt_ = ::GetTickCount64();
  // Cleared first, so that a picture arriving meanwhile posts another notice.
  imagesNoticePending_ = false;
  if (document_->ShowArrivedPictures()) ScheduleRelayout();
  // A page is ready once its pictures are in place: after the layout they wait for.
  if (!relayoutTimer_) ShowImageCounts();
}

void CMiniBrowser::ScheduleRelayout() {
  if (relayoutTimer_) return;
  const ULONGLONG now = ::GetTickCount64();
  if (now >= laidOutAt_ + relayoutSpacingMs_) {
    RelayoutForPictures();
    return;
  }
  relayoutTimer_ = true;
  ::SetTimer(canvas_, kRelayoutTimerId, static_cast<UINT>(laidOutAt_ + relayoutSpacingMs_ - now), nullptr);
}

void CMiniBrowser::RelayoutForPictures() {
  Relayout();
  Repaint();
  PreferVisiblePictures();
  ShowImageCounts();
}

void CMiniBrowser::PreferVisiblePictures() {
  RECT client{};
  ::GetClientRect(canvas_, &client);
  const int h = ScrollPosition(SHM_GETHPOS), v = ScrollPosition(SHM_GETVPOS);
  document_->PreferVisiblePictures(HtmlRect{h, v, h + client.right, v + client.bottom});
}

void CMiniBrowser::ShowImageCounts() {
  const int finished = document_->Images().GetFinishedCount(), total = document_->Images().GetCount();
  if (finished < total) {
    SetStatus(Format(L"Loaded Image %lld of %lld", finished, total));
  } else {
    int items = 0, images = 0, links = 0, level = 0;
    document_->GetStats(items, images, links, level);
    wchar_t text[128];
    std::swprintf(text, 128, L"Ready, items:%d, images:%d, links:%d, level:%d", items, images, links, level);
    // What more the status says follows as sentences of their own.
    std::vector<std::wstring> notices;
    if (document_->PartLeftOut()) notices.push_back(Wide(kLeftOutNotice));
    if (document_->FieldTextLeftOut()) notices.push_back(Wide(kFieldTextLeftOutNotice));
    // Why each picture not shown is missing, counted by reason.
    if (const std::u16string pictures = LeftOutSummary(document_->Images().LeftOutByReason()); !pictures.empty())
      notices.push_back(Wide(pictures));
    savedStatus_ = text;
    if (!notices.empty()) savedStatus_ += L'.';
    for (const std::wstring& notice : notices) savedStatus_ += L" " + notice;
    SetStatus(savedStatus_);
  }
}

void CMiniBrowser::ShowReadProgress(long long bytes, const std::wstring& total) {
  if (bytes < 0) return;
  const long long length = _wtoi64(total.c_str());
  SetStatus(length > 0 ? Format(L"Reading %lld of %lld", bytes, length) : Format(L"Reading %lld", bytes, 0));
}

int CMiniBrowser::AddForm(std::u16string_view action, std::u16string_view method) {
  const int row = forms_.AddRow() - 1;
  forms_.AppendToRow(row, action.data(), static_cast<int>(action.size()));
  forms_.AppendToRow(row, method.data(), static_cast<int>(method.size()));
  return row;
}

int CMiniBrowser::AddFormField(const HtmlFormField& field) {
  // Its row holds what it holds until the focus reaches it: no window is made now.
  static constexpr const char16_t* kTypes[] = {u"0", u"1", u"2", u"3", u"4"};
  const int row = controls_.AddRow() - 1;
  controls_.AppendToRow(row, u"0");
  controls_.AppendToRow(row, field.name.data(), static_cast<int>(field.name.size()));
  controls_.AppendToRow(row, Row16(std::to_wstring(field.form)));
  controls_.AppendToRow(row, kTypes[static_cast<int>(field.kind)]);
  if (field.kind != HtmlFormField::Kind::kPush && field.kind != HtmlFormField::Kind::kList)
    controls_.AppendToRow(row, field.text.data(), static_cast<int>(field.text.size()));
  Field record;
  record.row = row;
  record.kind = field.kind;
  record.maximumLength = field.maximumLength;
  record.multiline = field.multiline;
  record.password = field.password;
  record.wrapped = field.wrapped;
  record.hidden = field.hidden;
  record.checked = field.checked;
  record.options = field.options;
  record.selected = field.selected;
  fields_.push_back(std::move(record));
  fieldElementsStale_ = true;
  return static_cast<int>(fields_.size() - 1);
}

BrowserElement* CMiniBrowser::FieldElement(int index) {
  if (fieldElementsStale_) {
    fieldElements_ = document_->FieldElements();
    fieldElementsStale_ = false;
  }
  return index >= 0 && static_cast<std::size_t>(index) < fieldElements_.size() ? fieldElements_[index] : nullptr;
}

bool CMiniBrowser::ClickFieldAt(int x, int y) {
  BrowserElement* element = document_->FieldAt(x, y);
  // A field whose record its page has not yet handed over takes the click as the page does.
  if (element == nullptr || static_cast<std::size_t>(element->field) >= fields_.size()) return false;
  const int index = element->field;
  if (!FocusField(index)) return false;
  switch (fields_[index].kind) {
    case HtmlFormField::Kind::kText: {
      // The click goes on to the field, which puts its caret there.
      const LPARAM at = MAKELPARAM(x - element->x, y - element->y);
      ::SendMessageW(focusedControl_, WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::SendMessageW(focusedControl_, WM_LBUTTONUP, 0, at);
      break;
    }
    case HtmlFormField::Kind::kPush:
      // Submitted once this click's handling has returned, since submitting destroys the button.
      ::PostMessageW(canvas_, BWM_SUBMITFORM, static_cast<WPARAM>(fields_[index].row + 1),
                     reinterpret_cast<LPARAM>(focusedControl_));
      break;
    case HtmlFormField::Kind::kRadio:
    case HtmlFormField::Kind::kCheck:
      ClickCheckField(index);
      break;
    case HtmlFormField::Kind::kList:
      ::SendMessageW(focusedControl_, CB_SHOWDROPDOWN, TRUE, 0);
      break;
  }
  return true;
}

bool CMiniBrowser::FocusField(int index) {
  if (index == focused_ && focusedControl_ != nullptr) {
    ::SetFocus(focusedControl_);
    return true;
  }
  BrowserElement* element = FieldElement(index);
  if (element == nullptr || static_cast<std::size_t>(index) >= fields_.size() || element->width <= 0 ||
      element->height <= 0 || fields_[index].hidden)
    return false;
  ReleaseFocusedControl();
  const Field& record = fields_[index];
  const std::wstring text = Entry(controls_, record.row, 4);
  const wchar_t* className = L"button";
  DWORD style = WS_CHILD | WS_TABSTOP, extendedStyle = 0;
  int height = element->height;
  switch (record.kind) {
    case HtmlFormField::Kind::kText:
      // No scroll bar: Wine's takes the window's thread a tenth of a second to make.
      // Its lines broken as they were drawn (HoldsWordWiderThan).
      className = L"edit";
      // Text of a script written right to left reads so in its control too.
      extendedStyle = WS_EX_CLIENTEDGE |
                      (IsRightToLeftText(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()))
                           ? WS_EX_RTLREADING
                           : 0);
      style |= (record.multiline ? ES_MULTILINE | ES_AUTOVSCROLL : 0) | (record.wrapped ? 0 : ES_AUTOHSCROLL) |
               (record.password ? ES_PASSWORD : 0);
      break;
    case HtmlFormField::Kind::kPush: style |= BS_PUSHBUTTON; break;
    // Checked by the browser, which knows the radio button's group.
    case HtmlFormField::Kind::kRadio: style |= BS_RADIOBUTTON; break;
    case HtmlFormField::Kind::kCheck: style |= BS_CHECKBOX; break;
    case HtmlFormField::Kind::kList:
      className = L"combobox";
      style |= WS_VSCROLL | CBS_DROPDOWNLIST;
      height += 200;  // the open list
      break;
  }
  const std::wstring caption = record.kind == HtmlFormField::Kind::kPush ? Wide(element->text) : text;
  HWND control = ::CreateWindowExW(extendedStyle, className, caption.c_str(), style, 0, 0, element->width, height,
                                   canvas_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(record.row + 1)),
                                   ::GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) return false;
  focused_ = index;
  focusedControl_ = control;
  // In the font its field was drawn in, so that its text stays where it was.
  focusedFont_ = CreateRunFont(element->face, element->fontHeight, element->bold != 0, element->italic != 0, false, false);
  if (focusedFont_ != nullptr) ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(focusedFont_), 0);
  switch (record.kind) {
    case HtmlFormField::Kind::kText:
      ::SendMessageW(control, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
      ::SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(record.maximumLength), 0);
      if (record.multiline) ::SendMessageW(control, EM_LINESCROLL, 0, record.firstShownLine);
      break;
    case HtmlFormField::Kind::kRadio:
    case HtmlFormField::Kind::kCheck:
      ::SendMessageW(control, BM_SETCHECK, record.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case HtmlFormField::Kind::kList: {
      const CStringRowArray& options = *record.options;
      ::SendMessageW(control, CB_INITSTORAGE, static_cast<WPARAM>(options.GetCount()), 0);
      optionsCharge_ = BudgetCharge(budget_, 0);
      for (int i = 0; i < options.GetCount(); ++i) {
        const std::wstring option = Entry(options, i, 0);
        // The list's copy of the text and its item, and the value's copy with its own:
        // some 500 bytes an option, as Wine's list holds them.
        constexpr std::uint64_t kItemBytes = 256;
        std::wstring value = Entry(options, i, 1);
        if (!optionsCharge_.Grow(2 * kItemBytes + (option.size() + value.size()) * sizeof(wchar_t))) break;
        const LRESULT item = ::SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(option.c_str()));
        if (item < 0) break;
        optionValues_.push_back(std::make_unique<std::wstring>(std::move(value)));
        ::SendMessageW(control, CB_SETITEMDATA, static_cast<WPARAM>(item),
                       reinterpret_cast<LPARAM>(optionValues_.back().get()));
      }
      ::SendMessageW(control, CB_SETCURSEL, static_cast<WPARAM>(record.selected), 0);
      break;
    }
    case HtmlFormField::Kind::kPush:
      break;
  }
  // Tab and Shift+Tab are the browser's: they go from field to field.
  ::SetPropW(control, L"PelmoBrowser", reinterpret_cast<HANDLE>(this));
  focusedControlProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CMiniBrowser::FocusedControlProc)));
  controls_.SetInRow(record.row, 0, Row16(std::to_wstring(reinterpret_cast<INT_PTR>(control))));
  element->control = reinterpret_cast<HtmlControlHandle>(control);
  MoveControl(element->control, element->x, element->y);
  ::SetFocus(control);
  return true;
}

LRESULT CALLBACK CMiniBrowser::FocusedControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* browser = reinterpret_cast<CMiniBrowser*>(::GetPropW(window, L"PelmoBrowser"));
  const WNDPROC original = browser != nullptr && browser->focusedControl_ == window ? browser->focusedControlProc_
                                                                                    : nullptr;
  if (original == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  if (browser->HoldsInput() && browser->HoldsFieldInput(window, message, wParam, lParam)) return 0;
  switch (message) {
    case WM_GETDLGCODE:
      // A dialog's own Tab handling passes Tab on to the field.
      return ::CallWindowProcW(original, window, message, wParam, lParam) | DLGC_WANTTAB;
    case WM_KEYDOWN:
      if (wParam != VK_TAB) break;
      ::PostMessageW(browser->canvas_, BWM_MOVEFOCUS, (::GetKeyState(VK_SHIFT) & 0x8000) ? 0 : 1, 0);
      return 0;
    case WM_CHAR:
      if (wParam == L'\t') return 0;
      break;
    case WM_MOUSEWHEEL:
      // The wheel scrolls the page, whichever field has the focus.
      return ::SendMessageW(browser->canvas_, message, wParam, lParam);
    default:
      break;
  }
  return ::CallWindowProcW(original, window, message, wParam, lParam);
}

void CMiniBrowser::MoveFocus(bool forward) {
  const int count = static_cast<int>(fields_.size());
  if (count == 0) return;
  int at = focused_;
  for (int step = 0; step < count; ++step) {
    at = forward ? (at + 1) % count : (at <= 0 ? count - 1 : at - 1);
    if (!TakesFocus(at)) continue;
    BrowserElement* element = FieldElement(at);
    // The page scrolled so that the field is shown, before its control is placed on it.
    RECT client{};
    ::GetClientRect(canvas_, &client);
    const int h = ScrollPosition(SHM_GETHPOS), v = ScrollPosition(SHM_GETVPOS);
    if (element->y < v || element->y + element->height > v + client.bottom)
      ::SendMessageW(canvas_, SHM_SETVPOS, 0, std::max<LONG>(0, element->y + element->height / 2 - client.bottom / 2));
    if (element->x < h || element->x + element->width > h + client.right)
      ::SendMessageW(canvas_, SHM_SETHPOS, 0, std::max<LONG>(0, element->x - client.right / 4));
    if (FocusField(at)) return;
  }
}

void CMiniBrowser::ReadFocusedControl() {
  if (focused_ < 0 || focusedControl_ == nullptr) return;
  Field& record = fields_[focused_];
  BrowserElement* element = FieldElement(focused_);
  switch (record.kind) {
    case HtmlFormField::Kind::kText: {
      const std::wstring text = WindowText(focusedControl_);
      controls_.SetInRow(record.row, 4, Row16(text));
      if (element == nullptr) break;
      // Drawn as the control shows it: from its first line shown, a star a character for a password.
      std::u16string shown = Utf16(text);
      if (record.multiline) {
        record.firstShownLine = static_cast<int>(::SendMessageW(focusedControl_, EM_GETFIRSTVISIBLELINE, 0, 0));
        const LRESULT from = ::SendMessageW(focusedControl_, EM_LINEINDEX, static_cast<WPARAM>(record.firstShownLine), 0);
        if (from > 0 && static_cast<std::size_t>(from) <= shown.size()) shown.erase(0, static_cast<std::size_t>(from));
      }
      const int inside = element->width - 2 * element->edgeWidth;
      if (record.password) shown.assign(std::min<std::size_t>(shown.size(), static_cast<std::size_t>(std::max(inside, 0)) + 1), u'*');
      element->text = FieldLines(shown, element->face, element->fontHeight, inside, std::max(element->fieldLines, 1),
                                 record.wrapped, pageHost_->Measurer());
      break;
    }
    case HtmlFormField::Kind::kList: {
      const LRESULT selected = ::SendMessageW(focusedControl_, CB_GETCURSEL, 0, 0);
      if (selected == CB_ERR || selected == record.selected) break;
      record.selected = static_cast<int>(selected);
      if (element != nullptr) element->text = Utf16(Entry(*record.options, record.selected, 0));
      break;
    }
    default:
      break;
  }
}

void CMiniBrowser::ReleaseFocusedControl() {
  if (focused_ < 0) return;
  ReadFocusedControl();
  const int index = focused_;
  HWND control = focusedControl_;
  focused_ = -1;
  focusedControl_ = nullptr;
  if (BrowserElement* element = FieldElement(index)) element->control = kNoControl;
  controls_.SetInRow(fields_[index].row, 0, u"0");
  // Where the focus was, it goes to the canvas, which takes Tab on to the next field.
  const bool hadFocus = ::GetFocus() == control;
  DestroyFocusedWindow(control);
  if (hadFocus) ::SetFocus(canvas_);
  if (focusedFont_ != nullptr) ::DeleteObject(focusedFont_);
  focusedFont_ = nullptr;
  optionValues_.clear();
  optionsCharge_ = BudgetCharge(budget_, 0);
  RedrawField(index);
}

void CMiniBrowser::DestroyFocusedWindow(HWND control) {
  if (control == nullptr || !::IsWindow(control)) return;
  // Its own procedure again first, which frees what the control holds as it goes.
  ::RemovePropW(control, L"PelmoBrowser");
  if (focusedControlProc_ != nullptr)
    ::SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(focusedControlProc_));
  focusedControlProc_ = nullptr;
  ::DestroyWindow(control);
}

void CMiniBrowser::ClickCheckField(int index) {
  Field& record = fields_[index];
  if (record.kind == HtmlFormField::Kind::kCheck) {
    record.checked = !record.checked;
  } else {
    if (record.checked) return;
    record.checked = true;
    // The other radio buttons of its name in its form are let go.
    const std::wstring name = Entry(controls_, record.row, 1), form = Entry(controls_, record.row, 2);
    for (int other = 0; other < static_cast<int>(fields_.size()); ++other) {
      Field& o = fields_[other];
      if (other == index || o.kind != HtmlFormField::Kind::kRadio || !o.checked) continue;
      if (Entry(controls_, o.row, 1) != name || Entry(controls_, o.row, 2) != form) continue;
      o.checked = false;
      if (other == focused_) ::SendMessageW(focusedControl_, BM_SETCHECK, BST_UNCHECKED, 0);
      RedrawField(other);
    }
  }
  if (index == focused_) ::SendMessageW(focusedControl_, BM_SETCHECK, record.checked ? BST_CHECKED : BST_UNCHECKED, 0);
  RedrawField(index);
}

void CMiniBrowser::RedrawField(int index) {
  BrowserElement* element = FieldElement(index);
  if (element == nullptr) return;
  const Field& record = fields_[index];
  if (record.kind == HtmlFormField::Kind::kRadio || record.kind == HtmlFormField::Kind::kCheck)
    element->checked = record.checked ? 1 : 0;
  Redraw(HtmlRect{element->x, element->y, element->x + element->width, element->y + element->height});
}

bool CMiniBrowser::StepOver() const {
  return controlStep_ != nullptr && controlStep_->ElapsedMilliseconds() >= kControlStepMilliseconds;
}

void CMiniBrowser::MoveControl(HtmlControlHandle control, int x, int y) {
  if (control <= kNoControl) return;
  HWND window = reinterpret_cast<HWND>(control);
  ::SetWindowPos(window, nullptr, x - ScrollPosition(SHM_GETHPOS), y - ScrollPosition(SHM_GETVPOS), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CMiniBrowser::Redraw(const HtmlRect& r) {
  const int h = ScrollPosition(SHM_GETHPOS), v = ScrollPosition(SHM_GETVPOS);
  const RECT rect{r.left - h, r.top - v, r.right - h, r.bottom - v};
  Repaint(&rect);
}

void CMiniBrowser::ClearControls() {
  // What was held for this page's fields is not given to another page's.
  heldInput_.clear();
  HWND control = focusedControl_;
  focusedControl_ = nullptr;
  DestroyFocusedWindow(control);
  focused_ = -1;
  if (focusedFont_ != nullptr) ::DeleteObject(focusedFont_);
  focusedFont_ = nullptr;
  optionValues_.clear();
  optionsCharge_ = BudgetCharge(budget_, 0);
  fields_.clear();
  fieldElements_.clear();
  fieldElementsStale_ = true;
  controls_.Clear();
  forms_.Clear();
}

std::wstring CMiniBrowser::UrlEncode(std::wstring_view text) {
  std::wstring encoded;
  for (wchar_t c : text) {
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) {
      encoded += c;
    } else if (c == L' ') {
      encoded += L'+';
    } else {
      wchar_t hex[8];
      std::swprintf(hex, 8, L"%%%02x", static_cast<unsigned>(c));
      encoded += hex;
    }
  }
  return encoded;
}

void CMiniBrowser::SubmitForm(int form, HWND control, int controlId) {
  if (form == -1) {
    for (int row = 0; row < controls_.GetCount() && form == -1; ++row) {
      HWND handle = reinterpret_cast<HWND>(static_cast<INT_PTR>(_wtoi64(Entry(controls_, row, 0).c_str())));
      if (handle == control && row + 1 == controlId && Entry(controls_, row, 3) == L"1")
        form = _wtoi(Entry(controls_, row, 2).c_str());
    }
    if (form == -1) return;
  }
  if (form < 0 || form >= forms_.GetCount()) return;
  ReadFocusedControl();
  std::wstring query;
  for (const Field& field : fields_) {
    const int row = field.row;
    if (_wtoi(Entry(controls_, row, 2).c_str()) != form) continue;
    if (field.kind == HtmlFormField::Kind::kPush) continue;
    if ((field.kind == HtmlFormField::Kind::kRadio || field.kind == HtmlFormField::Kind::kCheck) && !field.checked)
      continue;
    // A list gives its selected option's value; every other field what its row holds.
    const std::wstring value =
        field.kind == HtmlFormField::Kind::kList ? Entry(*field.options, field.selected, 1) : Entry(controls_, row, 4);
    query += query.empty() ? L"?" : L"&";
    query += Entry(controls_, row, 1) + L"=" + UrlEncode(value);
  }
  const std::wstring action = Entry(forms_, form, 0);
  const std::wstring method = Entry(forms_, form, 1);
  // A recovered page's form posts nowhere: its action is followed as a link, which
  // leads only to a file of the drive being recovered.
  if (!ShowsRecoveredPage() && !(method.size() == 3 && StartsWithIgnoringCase(method, L"get"))) {
    savedStatus_.clear();
    const std::wstring bodyText = query.empty() ? std::wstring() : query.substr(1);
    const std::string body(bodyText.begin(), bodyText.end());  // url-encoded: plain ASCII
    auto response = HttpPost(action, body, [this](long long bytes, const std::wstring& total) {
      SetStatus(L"Reading " + std::to_wstring(bytes) + L" of " + total);
    });
    if (!response) return;
    const std::u16string page = DecodePage(*response);
    RememberPage(action, page);
    ClearControls();
    LoadPage(page, action);
    ShowLoadedPage();
    return;
  }
  if (!query.empty() && action.find(L'?') != std::wstring::npos) query[0] = L'&';
  OnLinkClicked(Utf16(action + query));
}

void CMiniBrowser::Relayout() {
  const CThreadCpuStopwatch layoutTime;
  // A scroll bar the content's size shows or hides changes the width the page
  // flows in: laid out once more at the new width, or its lines would run under
  // the bar and its end lie beyond where the page scrolls.
  for (int pass = 0; pass < 2; ++pass) {
    RECT client{};
    ::GetClientRect(canvas_, &client);
    LayoutArea area{0, 0, client.right, client.bottom};
    document_->Layout(area);
    SetContentSize(area);
    RECT after{};
    ::GetClientRect(canvas_, &after);
    if (after.right == client.right) break;
  }
  // Judged by what the layout cost this thread, not by the clock, which a busy
  // machine stretches.
  constexpr ULONGLONG kLeastRelayoutSpacingMs = 100;
  relayoutSpacingMs_ = std::max(kLeastRelayoutSpacingMs, 4 * layoutTime.ElapsedMilliseconds());
  laidOutAt_ = ::GetTickCount64();
}

void CMiniBrowser::SetContentSize(const LayoutArea& extent) {
  // The scroll bars this shows or hides resize the canvas: its caller lays the page
  // out again where its width changed, once, rather than at each resize.
  settingContentSize_ = true;
  ::SendMessageW(canvas_, SHM_SETCONTENTSIZE, static_cast<WPARAM>(extent.width), static_cast<LPARAM>(extent.height));
  settingContentSize_ = false;
}

void CMiniBrowser::ReplaceBackBuffer() {
  if (backBuffer_ != nullptr) ::DeleteObject(backBuffer_);
  RECT client{};
  ::GetClientRect(canvas_, &client);
  HDC screen = ::GetDC(canvas_);
  backBuffer_ = ::CreateCompatibleBitmap(screen, std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
  ::ReleaseDC(canvas_, screen);
  // A new buffer holds nothing of the page.
  paintPass_.running = false;
  dirty_ = client;
}

void CMiniBrowser::Repaint(const RECT* rectangle) {
  RECT client{};
  ::GetClientRect(canvas_, &client);
  RECT part = client;
  if (rectangle != nullptr && !::IntersectRect(&part, rectangle, &client)) return;
  dirty_ = Joined(dirty_, part);
  ::InvalidateRect(canvas_, &part, FALSE);
}

void CMiniBrowser::OnScrolled(int dx, int dy) {
  if (backBuffer_ == nullptr) return;
  RECT client{};
  ::GetClientRect(canvas_, &client);
  // The buffer's picture moves as the window's did (ScrollWindowEx), and so does
  // what was out of date in it; what the scroll uncovered is out of date too.
  HDC screen = ::GetDC(canvas_);
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(memory, backBuffer_);
  ::BitBlt(memory, dx, dy, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(canvas_, screen);
  auto moved = [&](RECT r) {
    if (IsEmpty(r)) return r;
    ::OffsetRect(&r, dx, dy);
    RECT kept{};
    return ::IntersectRect(&kept, &r, &client) ? kept : RECT{};
  };
  dirty_ = moved(dirty_);
  // A pass under way painted for the position left: its part is painted anew.
  if (paintPass_.running) {
    dirty_ = Joined(dirty_, moved(paintPass_.clip));
    paintPass_.running = false;
  }
  RECT uncovered = client;
  if (dx > 0) uncovered.right = std::min<LONG>(client.right, dx);
  else if (dx < 0) uncovered.left = std::max<LONG>(0, client.right + dx);
  if (dx != 0) dirty_ = Joined(dirty_, uncovered);
  uncovered = client;
  if (dy > 0) uncovered.bottom = std::min<LONG>(client.bottom, dy);
  else if (dy < 0) uncovered.top = std::max<LONG>(0, client.bottom + dy);
  if (dy != 0) dirty_ = Joined(dirty_, uncovered);
}

void CMiniBrowser::Paint() {
  PAINTSTRUCT ps;
  ::BeginPaint(canvas_, &ps);
  // What the system asks to be painted (uncovered, or never shown) is out of date
  // on the screen, not in the buffer, unless the buffer says so too: the whole
  // buffer is shown below.
  ::EndPaint(canvas_, &ps);
  PaintStep();
}

void CMiniBrowser::PaintStep() {
  RECT client{};
  ::GetClientRect(canvas_, &client);
  if (backBuffer_ == nullptr) ReplaceBackBuffer();
  const int h = ScrollPosition(SHM_GETHPOS), v = ScrollPosition(SHM_GETVPOS);
  if (paintPass_.running && (paintPass_.scrollX != h || paintPass_.scrollY != v)) {
    // Scrolled without a word to OnScrolled: all of it anew.
    paintPass_.running = false;
    dirty_ = client;
  }
  if (!paintPass_.running && !IsEmpty(dirty_)) {
    paintPass_ = PaintPass{true, 0, h, v, dirty_};
    dirty_ = RECT{};
  }
  HDC screen = ::GetDC(canvas_);
  HDC memory = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(memory, backBuffer_);
  if (paintPass_.running) {
    const RECT& clip = paintPass_.clip;
    // Elements reaching beyond the part painted leave the rest of the buffer as it is.
    const int saved = ::SaveDC(memory);
    ::IntersectClipRect(memory, clip.left, clip.top, clip.right, clip.bottom);
    int next = -1;
    {
      GdiHtmlCanvas canvas(memory);
      next = document_->PaintStep(canvas, HtmlRect{clip.left, clip.top, clip.right, clip.bottom}, h, v,
                                  paintPass_.resumeAt, kMostDrawnInAPaintStep);
    }
    ::RestoreDC(memory, saved);
    paintPass_.resumeAt = next;
    paintPass_.running = next >= 0;
  }
  if (loading_.IsShown()) {
    // Where the page will come, while it is fetched and parsed; the page is painted
    // whole once it comes.
    ::FillRect(memory, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    CDC notice;
    notice.Attach(memory);
    loading_.Draw(notice, CRect(client));
    notice.Detach();
  }
  ::BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::ReleaseDC(canvas_, screen);
  // The next step waits for a timer, after the input and the other painting waiting.
  if ((paintPass_.running || !IsEmpty(dirty_)) && !paintTimer_)
    paintTimer_ = ::SetTimer(canvas_, kPaintTimerId, USER_TIMER_MINIMUM, nullptr) != 0;
}

void CMiniBrowser::OnWheel(int delta, LPARAM at) {
  // The notches waiting behind this one, for the page or its focused field, are taken
  // with it: one scroll and one paint for them all. Scrolled a notch at a time, a
  // wheel spun over a page of photos kept a click waiting for seconds behind it. None
  // is taken past a click, a key or any other mouse message waiting before it.
  const auto notches = [](int d) { return std::abs(d) >= WHEEL_DELTA ? d : (d < 0 ? -WHEEL_DELTA : WHEEL_DELTA); };
  int total = notches(delta);
  MSG next{};
  while (HIWORD(::GetQueueStatus(QS_KEY)) == 0 &&
         ::PeekMessageW(&next, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE | PM_NOYIELD) &&
         next.message == WM_MOUSEWHEEL && (next.hwnd == canvas_ || next.hwnd == focusedControl_)) {
    const int more = notches(GET_WHEEL_DELTA_WPARAM(next.wParam));
    // What one wheel message can say; the rest is taken by the next.
    if (std::abs(total + more) > SHRT_MAX) break;
    ::PeekMessageW(&next, next.hwnd, WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE | PM_NOYIELD);
    total += more;
  }
  if (total == 0) return;
  BrowserWndProc(canvas_, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(total))), at);
}

void CMiniBrowser::OnMouseMove(int x, int y) {
  document_->OnMouseMove(x + ScrollPosition(SHM_GETHPOS), y + ScrollPosition(SHM_GETVPOS));
  if (::GetCapture() != canvas_) return;
  RECT client{};
  ::GetClientRect(canvas_, &client);
  // A pointer outside the canvas scrolls it by the overshoot; the anchor moves along.
  const int hBefore = ScrollPosition(SHM_GETHPOS), vBefore = ScrollPosition(SHM_GETVPOS);
  const int hRange = static_cast<int>(::SendMessageW(canvas_, SHM_GETHRANGE, 0, 0));
  const int vRange = static_cast<int>(::SendMessageW(canvas_, SHM_GETVRANGE, 0, 0));
  int h = hBefore, v = vBefore;
  if (x < 0) h = std::max(0, h + x);
  else if (x > client.right) h = std::min(hRange, h + (x - static_cast<int>(client.right)));
  if (y < 0) v = std::max(0, v + y);
  else if (y > client.bottom) v = std::min(vRange, v + (y - static_cast<int>(client.bottom)));
  if (h != hBefore) ::SendMessageW(canvas_, SHM_SETHPOS, 0, h);
  if (v != vBefore) ::SendMessageW(canvas_, SHM_SETVPOS, 0, v);
  dragAnchor_.x -= ScrollPosition(SHM_GETHPOS) - hBefore;
  dragAnchor_.y -= ScrollPosition(SHM_GETVPOS) - vBefore;
  dragPoint_ = {x, y};
  const int hNow = ScrollPosition(SHM_GETHPOS), vNow = ScrollPosition(SHM_GETVPOS);
  document_->SelectRect(HtmlRect{std::min(dragAnchor_.x, dragPoint_.x) + hNow, std::min(dragAnchor_.y, dragPoint_.y) + vNow,
                                 std::max(dragAnchor_.x, dragPoint_.x) + hNow, std::max(dragAnchor_.y, dragPoint_.y) + vNow});
  Repaint();
}

void CMiniBrowser::OnLeftButtonDown(int x, int y) {
  const int h = ScrollPosition(SHM_GETHPOS), v = ScrollPosition(SHM_GETVPOS);
  if (HoldsInput() || !ClickReachesTakenField(x + h, y + v)) {
    // The keys after it come to the canvas, which holds them too.
    HoldInput(HeldInput{WM_LBUTTONDOWN, 0, 0, x + h, y + v});
    ::SetFocus(canvas_);
    return;
  }
  if (ClickFieldAt(x + h, y + v)) return;
  document_->OnClick(x + h, y + v);  // links are followed on the press
  dragAnchor_ = {x, y};
  dragPoint_ = {x, y};
  const int hNow = ScrollPosition(SHM_GETHPOS), vNow = ScrollPosition(SHM_GETVPOS);
  document_->SelectRect(HtmlRect{x + hNow, y + vNow, x + hNow, y + vNow});
  Repaint();
  // The focused field lets the focus go; the canvas keeps it, so that Tab goes on
  // from the page to its first field.
  ReleaseFocusedControl();
  if (addressEdit_ != nullptr) ::SetFocus(::GetDlgItem(::GetParent(addressEdit_), 1));
  else ::SetFocus(canvas_);
  ::SetCapture(canvas_);
}

INT_PTR CMiniBrowser::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
    case BWM_RELAYOUT:
      ReplaceBackBuffer();
      // A scroll bar the page's extent showed: the page's own layout follows it.
      if (message == WM_SIZE && settingContentSize_) {
        BrowserWndProc(window, WM_SIZE, wParam, lParam);
        return TRUE;
      }
      Relayout();
      Repaint();
      ::UpdateWindow(canvas_);
      BrowserWndProc(window, WM_SIZE, wParam, lParam);
      PreferVisiblePictures();
      return TRUE;
    case BWM_IMAGESLOADED:
      OnPicturesArrived();
      return TRUE;
    case CViewerWork::kEndedMessage:
      TakeLoadedPage(wParam);
      return TRUE;
    case SHM_SCROLLED:
      OnScrolled(static_cast<int>(wParam), static_cast<int>(lParam));
      PreferVisiblePictures();
      return TRUE;
    case BWM_MOVEFOCUS:
      TabTo(wParam != 0);
      return TRUE;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      // The canvas holds the focus between fields: Tab goes on to the next.
      if (message == WM_KEYDOWN && wParam == VK_TAB) {
        TabTo((::GetKeyState(VK_SHIFT) & 0x8000) == 0);
        return TRUE;
      }
      if (!HoldsInput()) return FALSE;
      HoldInput(HeldInput{message, wParam, lParam});
      return TRUE;
    case WM_TIMER:
      if (wParam == kArrivalsTimerId) {
        ::KillTimer(window, kArrivalsTimerId);
        arrivalsTimer_ = false;
        TakeArrivedPictures();
      } else if (wParam == kRelayoutTimerId) {
        ::KillTimer(window, kRelayoutTimerId);
        relayoutTimer_ = false;
        RelayoutForPictures();
      } else if (wParam == kControlsTimerId) {
        ::KillTimer(window, kControlsTimerId);
        controlsTimer_ = false;
        MakeSomeControls();
      } else if (wParam == kPaintTimerId) {
        ::KillTimer(window, kPaintTimerId);
        paintTimer_ = false;
        if (paintPass_.running || !IsEmpty(dirty_)) PaintStep();
      }
      return TRUE;
    case WM_MOUSEWHEEL:
      OnWheel(GET_WHEEL_DELTA_WPARAM(wParam), lParam);
      return DialogResult(window, 0);
    case WM_MOUSEMOVE:
      OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_LBUTTONDOWN:
      OnLeftButtonDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return TRUE;
    case WM_LBUTTONUP:
      if (::GetCapture() == window) ::ReleaseCapture();
      BrowserWndProc(window, message, wParam, lParam);
      return TRUE;
    case WM_PAINT:
      Paint();
      return TRUE;
    case WM_COMMAND:
      if (HIWORD(wParam) != BN_CLICKED || lParam == 0) return FALSE;
      // A tick box or radio button with the focus, pressed with Space.
      if (reinterpret_cast<HWND>(lParam) == focusedControl_ && focused_ >= 0 &&
          (fields_[focused_].kind == HtmlFormField::Kind::kCheck || fields_[focused_].kind == HtmlFormField::Kind::kRadio)) {
        ClickCheckField(focused_);
        return TRUE;
      }
      ::PostMessageW(window, BWM_SUBMITFORM, LOWORD(wParam), lParam);
      return TRUE;
    case BWM_SUBMITFORM:
      SubmitForm(-1, reinterpret_cast<HWND>(lParam), static_cast<int>(wParam));
      return TRUE;
    case WM_GETDLGCODE:
      return DialogResult(window, DLGC_WANTALLKEYS);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
      // A tick box or radio button on the white of its drawn field (the canvas is
      // not painted under its controls).
      const LONG style = ::GetWindowLongW(reinterpret_cast<HWND>(lParam), GWL_STYLE) & BS_TYPEMASK;
      if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON) return FALSE;
      ::SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
      return reinterpret_cast<INT_PTR>(::GetStockObject(WHITE_BRUSH));
    }
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(::GetStockObject(NULL_BRUSH));
    default:
      if (!IsScrollMessage(message)) return FALSE;
      return DialogResult(window, BrowserWndProc(window, message, wParam, lParam));
  }
}

}  // namespace preview
