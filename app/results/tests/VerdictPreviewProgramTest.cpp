// What the pane says is true, in the real program beside a busy loop on its
// processor: a valid picture clicked last in a burst while the picture decoders are
// ended under it is shown (a decoder ended says nothing of the machine or of the
// picture); a photo or a page's picture for which no decoder can be had says so, and nothing of
// the file; an RTF document whose picture is left out shows its words around it,
// wherever the picture stands; a saved page shows the pictures it names by every
// name Windows knows them by (its "_files" folder's deleted photos, a folder's 8.3
// name, "&#46;&#46;/"), and its status says what more it says in sentences of their
// own; an RTF document of 1,000 pictures between its words shows its words first,
// then its pictures, and says that its picture no decoder reads is damaged.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "PreviewPaneSteps.h"

namespace {

using namespace programtest;

class VerdictPreview : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(Narrow(PaneProgram::PrepareSnapshot(PREVIEW_DRIVE_UNIX_DIR)), ""); }
  static void TearDownTestSuite() { PaneProgram::RemoveSnapshot(); }

  // Ends the program's picture decoders as they come, each as soon as it is seen
  // (while it starts, as a rule), on a thread of its own, until StopIn's time is up
  // or, asked before each, `enough` holds: a test's own look at the program comes
  // later, and the decoders it ends meanwhile are lost to the next job too.
  class DecoderEnder {
   public:
    explicit DecoderEnder(DWORD programId, std::function<bool()> enough = [] { return false; })
        : programId_(programId), enough_(std::move(enough)), thread_([this] { Run(); }) {}
    ~DecoderEnder() { Stop(); }
    // Goes on for `milliseconds` more, then stops; how many it ended in all.
    int StopIn(DWORD milliseconds) {
      WaitUntil([] { return false; }, milliseconds);
      Stop();
      return ended_;
    }

   private:
    void Stop() {
      stop_ = true;
      if (thread_.joinable()) thread_.join();
    }
    void Run() {
      while (!stop_) {
        for (DWORD id : ProcessIdsNamed(L"PelmoPictureDecoder.exe", programId_))
          if (HANDLE decoder = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            if (enough_()) stop_ = true;
            if (!stop_ && ::TerminateProcess(decoder, 1)) {
              ++ended_;
              ::WaitForSingleObject(decoder, 5000);
            }
            ::CloseHandle(decoder);
          }
        ::Sleep(10);
      }
    }

    const DWORD programId_;
    const std::function<bool()> enough_;
    std::atomic<bool> stop_{false};
    std::atomic<int> ended_{0};
    std::thread thread_;
  };

  // The pane's verdict on the file clicked after `before` was on top: whether
  // `shown` holds, or else what the view on top says; waits at most `milliseconds`.
  static std::wstring Verdict(HWND before, const std::function<bool()>& shown, DWORD milliseconds = 90000) {
    std::wstring said;
    const bool ended = WaitUntil(
        [&] {
          HWND viewer = program_.TopViewer();
          if (viewer == nullptr || viewer == before) return false;
          said = WindowText(viewer);
          return shown() || said.rfind(L"Preview Not Supported", 0) == 0 || said.rfind(L"File Corrupted", 0) == 0;
        },
        milliseconds);
    if (shown()) return L"";
    return ended ? said : L"no verdict within the time: \"" + said + L"\"";
  }

  // The page on top, once its status says it is ready (all its pictures in place).
  static std::wstring ReadyStatus(DWORD milliseconds = 90000) {
    std::wstring status;
    WaitUntil([&] { return (status = program_.PageStatus()).rfind(L"Ready", 0) == 0; }, milliseconds);
    return status;
  }

  static PaneProgram program_;
};
PaneProgram VerdictPreview::program_;

// The colour of the photo of folder "storm" (write_verdict_files.ONE_COLOUR), and
// of the pictures the saved pages name (TRIP_COLOURS, LAKE_COLOURS, UP_COLOURS).
constexpr COLORREF kOneColour = RGB(0x60, 0xA0, 0x20);
constexpr COLORREF kTripColours[] = {RGB(0xE0, 0x20, 0x20), RGB(0x20, 0xC0, 0x20), RGB(0x20, 0x20, 0xE0),
                                     RGB(0xE0, 0xC0, 0x20)};
constexpr COLORREF kLakeColours[] = {RGB(0x20, 0xC0, 0xC0), RGB(0xC0, 0x20, 0xC0)};
constexpr COLORREF kUpColours[] = {RGB(0x80, 0x40, 0x10), RGB(0x10, 0x80, 0x40), RGB(0x40, 0x10, 0x80)};
// A picture the page shows at 80 x 60 is drawn when half its pixels are its colour.
constexpr int kDrawnPixels = 80 * 60 / 2;

// The image view's deadline (CxImage::kDecodeMilliseconds): a photo's verdict is
// shown within it of the click, however its decoders fare.
constexpr ULONGLONG kImageViewDeadline = 10000;

// Every decoder of the program ended as soon as it is seen: a photo clicked
// meanwhile says within the image view's deadline that the preview could not start
// a decoder, not that the file is damaged; a page's picture that waited in vain is
// counted so, not as no picture; once the decoders are left alone, the photo is shown.
TEST_F(VerdictPreview, DecodersThatCannotBeHadAreSaidSoAndNoPictureIsCalledDamagedForIt) {
  ASSERT_EQ(Narrow(program_.Start()), "");
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"storm", L"one.jpg")), "");
  ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
      << "the program and the busy loop could not be held to one processor";
  ASSERT_TRUE(WaitForAnswer(program_.Frame())) << "the program does not answer";
  {
    // Until the page's first picture has waited in vain.
    DecoderEnder ender(program_.Id(), [&] { return program_.PageStatus() == L"Loaded Image 1 of 2"; });
    HWND before = program_.TopViewer();
    ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(L"one.jpg"))), "");
    const ULONGLONG clicked = ::GetTickCount64();
    const std::wstring said = Verdict(before, [] { return false; });
    const ULONGLONG waited = ::GetTickCount64() - clicked;
    std::printf("the verdict came %llu ms after the click: %ls\n", waited, said.c_str());
    Screenshot(program_.Frame(), L"verdict-no-decoder-had");
    EXPECT_EQ(said.rfind(L"Preview Not Supported", 0), 0u) << Narrow(said);
    EXPECT_NE(said.find(L"The preview could not start a decoder for the picture"), std::wstring::npos) << Narrow(said);
    EXPECT_LE(waited, kImageViewDeadline) << "the verdict came past the image view's deadline";

    // The page's first picture waits in vain; the decoders are left alone once it
    // has, and the second is shown.
    ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(L"Two photos.html"))), "");
    EXPECT_TRUE(WaitUntil([&] { return program_.PageStatus() == L"Loaded Image 1 of 2"; }, 90000))
        << "the page's first picture did not end; its status says \"" << Narrow(program_.PageStatus()) << "\"";
    std::printf("%d decoders ended\n", ender.StopIn(0));
  }
  const std::wstring status = ReadyStatus();
  Screenshot(program_.Frame(), L"verdict-page-no-decoder-had");
  // The second picture waited through the same ends: whether one more end came
  // before the page's status let the ender stop decides if its decoder, too, could
  // not be had, and either is true of it. Neither is called damaged or no picture.
  const bool firstOrBoth =
      status.find(L". Pictures left out: 1 not decoded, as the preview could not start a decoder.") !=
          std::wstring::npos ||
      status.find(L". Pictures left out: 2 not decoded, as the preview could not start a decoder.") !=
          std::wstring::npos;
  EXPECT_TRUE(firstOrBoth) << Narrow(status);
  EXPECT_EQ(status.find(L"not a picture"), std::wstring::npos) << Narrow(status);

  // With decoders to be had, the same photo is shown.
  HWND before = program_.TopViewer();
  ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(L"one.jpg"))), "");
  EXPECT_EQ(Narrow(Verdict(before, [] { return program_.ShowsColour(kOneColour); })), "");
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

// A decoder that falls over every picture, a sound one too (the test build's
// decoder, told so by the program's environment): a sound photo is not called
// damaged; the pane says, within the image view's deadline, that no decoder could
// be had for it.
TEST_F(VerdictPreview, ABrokenDecoderMakesNoSoundPictureDamagedAndIsSaidSo) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"PELMO_DECODER_FALLS_ALWAYS", L"1"));
  const std::wstring started = program_.Start();
  ::SetEnvironmentVariableW(L"PELMO_DECODER_FALLS_ALWAYS", nullptr);
  ASSERT_EQ(Narrow(started), "");
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"storm", L"one.jpg")), "");
  ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
      << "the program and the busy loop could not be held to one processor";
  ASSERT_TRUE(WaitForAnswer(program_.Frame())) << "the program does not answer";
  HWND before = program_.TopViewer();
  ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(L"one.jpg"))), "");
  const ULONGLONG clicked = ::GetTickCount64();
  const std::wstring said = Verdict(before, [] { return program_.ShowsColour(kOneColour); }, 30000);
  const ULONGLONG waited = ::GetTickCount64() - clicked;
  std::printf("the verdict came %llu ms after the click: %ls\n", waited, said.c_str());
  Screenshot(program_.Frame(), L"verdict-broken-decoder");
  EXPECT_EQ(said.rfind(L"Preview Not Supported", 0), 0u) << Narrow(said);
  EXPECT_NE(said.find(L"The preview could not start a decoder for the picture"), std::wstring::npos) << Narrow(said);
  EXPECT_EQ(said.find(L"damaged"), std::wstring::npos) << Narrow(said);
  EXPECT_LE(waited, kImageViewDeadline) << "the verdict came past the image view's deadline";
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

// Saved pages, each naming its pictures as Windows found them when it was saved:
// in its "_files" folder, whose photos are deleted now (three of 8.3 names, whose
// first letter the disk lost, and one of a long name); through a folder's 8.3 name,
// and a photo's; through "&#46;&#46;/", past the drive's root too, beside a
// picture on the web. Every picture of the drive is shown, and the status says in
// a sentence of its own what is left out.
TEST_F(VerdictPreview, ASavedPageShowsThePicturesItNamesByEveryNameWindowsKnowsThemBy) {
  ASSERT_EQ(Narrow(program_.Start(false)), "");
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"saved", L"Trip.html")), "");
  // Held to no processor: what is asked here is which pictures a page finds. Under
  // Wine a decoder is made on the program's own processor, and beside busy loops
  // there its making alone can outlast the wait for the page.
  struct Page {
    const wchar_t* folder;
    const wchar_t* name;
    std::vector<COLORREF> colours;
    const wchar_t* leftOut;  // what the status says after "level:N", or null: nothing
  };
  const Page pages[] = {
      {L"saved", L"Trip.html", {std::begin(kTripColours), std::end(kTripColours)}, nullptr},
      {L"saved", L"Short.html", {std::begin(kLakeColours), std::end(kLakeColours)}, nullptr},
      {L"climb", L"Up.html", {std::begin(kUpColours), std::end(kUpColours)}, L". Pictures left out: 1 on the web."},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(Narrow(page.name));
    if (program_.RowOf(page.name) < 0) {
      ASSERT_EQ(Narrow(program_.OpenRootFolder(page.folder, page.name)), "");
    }
    HWND before = program_.TopViewer();
    ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(page.name))), "");
    ASSERT_TRUE(WaitUntil([&] { return program_.TopViewer() != before; }, 30000)) << "the page is not shown";
    const std::wstring status = ReadyStatus();
    std::printf("%ls: %ls\n", page.name, status.c_str());
    HWND viewer = program_.TopViewer();
    ASSERT_NE(viewer, nullptr);
    // "Ready" comes once the pictures are in place; their painting may follow it.
    WaitUntil(
        [&] {
          return std::all_of(page.colours.begin(), page.colours.end(),
                             [&](COLORREF colour) { return PixelsNear(viewer, colour, 24) >= kDrawnPixels; });
        },
        15000);
    for (COLORREF colour : page.colours)
      EXPECT_GE(PixelsNear(viewer, colour, 24), kDrawnPixels)
          << "the picture of colour " << std::hex << colour << " is not shown; the status says \"" << Narrow(status)
          << "\"";
    const std::size_t level = status.find(L"level:");
    ASSERT_NE(level, std::wstring::npos) << Narrow(status);
    const std::size_t after = std::min(status.find_first_not_of(L"0123456789", level + 6), status.size());
    EXPECT_EQ(Narrow(status.substr(after)), Narrow(page.leftOut != nullptr ? page.leftOut : L""));
  }
  Screenshot(program_.Frame(), L"verdict-saved-page-names");
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

TEST_F(VerdictPreview, AValidPictureClickedLastWhileDecodersAreEndedIsShown) {
  ASSERT_EQ(Narrow(program_.Start()), "");
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"burst", L"b011.png")), "");
  ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
      << "the program and the busy loop could not be held to one processor";
  ASSERT_TRUE(WaitForAnswer(program_.Frame())) << "the program does not answer";

  // 40 clicks 200 ms apart over the pictures, the decoders ended again and again
  // meanwhile; the last click on b011.png, not clicked in the ten before it. Its
  // picture waits for a decoder while they go on being ended for 3 s more.
  constexpr int kClicks = 40;
  std::vector<int> order;
  for (int i = 0; i < kClicks - 1; ++i) order.push_back((i * 5) % 11);
  order.push_back(11);
  DecoderEnder ender(program_.Id());
  ULONGLONG last = 0;
  HWND before = nullptr;
  for (size_t i = 0; i < order.size(); ++i) {
    before = program_.TopViewer();
    if (const ULONGLONG now = ::GetTickCount64(); last != 0 && now < last + 200)
      ::Sleep(static_cast<DWORD>(last + 200 - now));
    wchar_t name[16];
    std::swprintf(name, 16, L"b%03d.png", order[i]);
    // Two points of the name in turn, so that no two clicks make a double click.
    ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(name), i % 2 == 0 ? 8 : 30)), "");
    last = ::GetTickCount64();
  }
  const bool loading = WaitUntil(
      [&] {
        HWND viewer = program_.TopViewer();
        return viewer != nullptr && viewer != before && WindowText(viewer) == L"Loading the picture...";
      },
      30000);
  EXPECT_TRUE(loading) << "the last picture was not seen waiting for its decoder";
  std::printf("%d decoders ended\n", ender.StopIn(3000));

  // The picture is shown: by a fresh decoder, whatever became of the others.
  std::wstring said;
  const bool shown = WaitUntil(
      [&] {
        HWND viewer = program_.TopViewer();
        said = viewer != nullptr ? WindowText(viewer) : L"";
        return program_.ShowsPicture(11) || said.rfind(L"Preview Not Supported", 0) == 0 ||
               said.rfind(L"File Corrupted", 0) == 0;
      },
      60000);
  Screenshot(program_.Frame(), L"verdict-burst-decoders-ended");
  EXPECT_TRUE(shown && program_.ShowsPicture(11)) << "the valid picture is not shown; the pane says \"" << Narrow(said)
                                                  << "\"";
  EXPECT_EQ(said.find(L"no decoder"), std::wstring::npos) << Narrow(said);
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

// Documents whose picture of 7000 x 7000 is left out, clicked one after another as
// soon as the program shows its results (its decoders still starting), beside the
// busy loop: each shows its words around the picture, wherever it stands (between
// words, first, first in its line, last, alone, or a PNG's header alone before
// lines of words), as digits, as a word processor saves it, as a metafile or in
// binary, and says that it is left out.
TEST_F(VerdictPreview, AnRtfDocumentShowsItsWordsAroundItsPictureLeftOut) {
  ASSERT_EQ(Narrow(program_.Start(false)), "");
  ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
      << "the program and the busy loop could not be held to one processor";
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"crafted", L"photo7000word.rtf")), "");
  // Paragraphs run together.
  const std::wstring around = L"First words of the documentLast words of the document";
  std::wstring lines = L"Only word";
  for (int n = 1; n <= 300; ++n) lines += L"Line " + std::to_wstring(n);
  const std::wstring leftOut = L"Pictures of the document are left out: they are more than the preview can hold.";
  const struct {
    const wchar_t* name;
    std::wstring words;
  } documents[] = {
      {L"photo7000word.rtf", around},
      {L"photo7000.rtf", around},
      {L"jpeg7000word.rtf", around},
      {L"jpeg7000.rtf", around},
      {L"photo7000bin.rtf", around},
      {L"picturewmf.rtf", around},
      {L"photo7000first.rtf", L"Only word"},
      {L"word7000first.rtf", L"Only word"},
      {L"bin7000first.rtf", L"Only word"},
      {L"jpeg7000inline.rtf", L"Only word"},
      {L"photo7000last.rtf", L"First words of the document"},
      {L"jpeg7000alone.rtf", L""},
      {L"header7000first.rtf", lines},
  };
  for (const auto& document : documents) {
    SCOPED_TRACE(Narrow(document.name));
    HWND before = program_.TopViewer();
    ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(document.name))), "");
    std::wstring text, notice, said;
    WaitUntil(
        [&] {
          HWND viewer = program_.TopViewer();
          if (viewer == nullptr || viewer == before) return false;
          said = WindowText(viewer);
          text = program_.ViewerText();
          notice = program_.Notice();
          // The no-preview view has no text to wait for.
          return (text == document.words && notice == leftOut) || said.rfind(L"File Corrupted", 0) == 0 ||
                 said.rfind(L"Preview Not Supported", 0) == 0;
        },
        60000);
    EXPECT_EQ(Narrow(text), Narrow(document.words)) << "the pane says \"" << Narrow(said) << "\"";
    EXPECT_EQ(Narrow(notice), Narrow(leftOut));
  }
  Screenshot(program_.Frame(), L"verdict-rtf-picture-left-out");
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

// The processor time a thread of the program has used, in seconds (0 without a handle).
double ThreadSeconds(HANDLE thread) {
  FILETIME created{}, ended{}, kernel{}, user{};
  if (thread == nullptr || !::GetThreadTimes(thread, &created, &ended, &kernel, &user)) return 0;
  const auto seconds = [](const FILETIME& time) {
    return static_cast<double>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Pixels of exactly the colour in the window's client area on the screen, in its
// rows from `fromRow` (a fraction of its height) down.
int PixelsOfColour(HWND window, COLORREF colour, double fromRow = 0) { return PixelsNear(window, colour, 0, fromRow); }

// A document of 1,000 small red pictures, each after a word, and one of 8 bytes
// that no decoder reads (write_verdict_files.rtf_of_many_pictures), clicked beside a
// busy loop on the program's processor. Its words are judged by the processor time
// the window's thread spent from the click until every word was in the rich edit,
// at most 2 s, within 60 s by the clock: the busy loop and the decoders take the
// processor's time in turns, so the clock says how busy the machine is, and the
// window thread's time what the program made it do before the words came; the
// clock only bounds a program that never shows them. Then the pictures come, drawn
// where their words are, to the document's end, and the notice says that the
// picture of 8 bytes is damaged, never that it is more than the preview can hold.
TEST_F(VerdictPreview, AnRtfDocumentOfManyPicturesShowsItsWordsAtOnceThenItsPictures) {
  ASSERT_EQ(Narrow(program_.Start()), "");
  ASSERT_EQ(Narrow(program_.OpenRootFolder(L"pictured", L"words1000.rtf")), "");
  ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
      << "the program and the busy loop could not be held to one processor";
  ASSERT_TRUE(WaitForAnswer(program_.Frame())) << "the program does not answer";
  // Each picture, its placeholder as its bitmap, is a character of the text that
  // reads as a blank; the picture of 8 bytes is none.
  std::wstring words;
  for (int n = 0; n < 1000; ++n) {
    wchar_t word[8];
    std::swprintf(word, std::size(word), L"w%04d  ", n);
    words += word;
  }
  words += L"The end.";
  // Read whole only once it may be whole: each look is the window thread's time too.
  const auto shownWords = [&]() -> std::wstring {
    HWND viewer = program_.TopViewer();
    HWND edit = viewer != nullptr ? FindDescendantById(viewer, PaneProgram::kRichEditId) : nullptr;
    DWORD_PTR length = 0;
    if (edit == nullptr || !::SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 5000, &length) ||
        length < words.size())
      return L"";
    return program_.ViewerText();
  };
  HANDLE windowThread =
      ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, ::GetWindowThreadProcessId(program_.Frame(), nullptr));
  ASSERT_NE(windowThread, nullptr);
  HWND before = program_.TopViewer();
  const double windowAtClick = ThreadSeconds(windowThread);
  const ULONGLONG clickTick = ::GetTickCount64();
  ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(L"words1000.rtf"))), "");
  std::wstring text;
  const bool allWords = WaitUntil(
      [&] {
        HWND viewer = program_.TopViewer();
        return viewer != nullptr && viewer != before && (text = shownWords()) == words;
      },
      60000);
  const double windowSeconds = ThreadSeconds(windowThread) - windowAtClick;
  const double wallSeconds = (::GetTickCount64() - clickTick) / 1000.0;
  std::printf("all words after %.2f s of the window thread's processor time, %.1f s by the clock\n", windowSeconds,
              wallSeconds);
  Screenshot(program_.Frame(), L"verdict-rtf-many-pictures-words");
  EXPECT_TRUE(allWords) << "the words are not all shown: " << Narrow(program_.ViewerText().substr(0, 200));
  EXPECT_LE(windowSeconds, 2.0) << "the words took the window's thread " << windowSeconds << " s of processor time";

  // The pictures come, in the first lines and at the document's end.
  HWND edit = FindDescendantById(program_.TopViewer(), PaneProgram::kRichEditId);
  ASSERT_NE(edit, nullptr);
  constexpr COLORREF kRed = RGB(0xFF, 0x00, 0x00);
  constexpr int kPictures = 16 * 16 * 10;  // ten pictures drawn whole
  EXPECT_TRUE(WaitUntil([&] { return PixelsOfColour(edit, kRed) >= kPictures; }, 120000))
      << "the first pictures did not come: " << PixelsOfColour(edit, kRed) << " red pixels";
  ::SendMessageTimeoutW(edit, WM_VSCROLL, SB_BOTTOM, 0, SMTO_BLOCK, 5000, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return PixelsOfColour(edit, kRed, 0.5) >= 16 * 16 * 2; }, 120000))
      << "the last pictures did not come: " << PixelsOfColour(edit, kRed, 0.5) << " red pixels";
  Screenshot(program_.Frame(), L"verdict-rtf-many-pictures-come");
  EXPECT_EQ(Narrow(shownWords()), Narrow(words));
  EXPECT_EQ(Narrow(program_.Notice()), "Pictures of the document are left out: they are damaged and cannot be read.");
  ::CloseHandle(windowThread);
  EXPECT_EQ(Narrow(program_.Exit()), "");
}

// Documents of tens of thousands of pictures (write_verdict_files.
// rtf_of_thousands_of_pictures: 35,000 of 1 x 1 and 10,000 of 32 x 32, given in
// binary and by digits, one paragraph of them between two of words), each clicked
// beside a busy loop on the program's processor: their words come, the first
// pictures after them, and the notice says that the pictures past the most shown
// are more than the preview can hold. No step of the window's thread, from the
// click until it has nothing more to do (or a minute), takes more than 0.4 s of its
// processor time (a second by the clock with half a processor), and the program's
// working set stays within 300 MB of what it was before.
class ManyPicturesPreview : public VerdictPreview {
 protected:
  void ShowsEachBesideABusyLoop(std::initializer_list<const wchar_t*> names) {
    ASSERT_EQ(Narrow(program_.Start()), "");
    ASSERT_EQ(Narrow(program_.OpenRootFolder(L"pictured", L"hex10000.rtf")), "");
    ASSERT_TRUE(program_.ShareProcessorWithBusyLoop())
        << "the program and the busy loop could not be held to one processor";
    ASSERT_TRUE(WaitForAnswer(program_.Frame())) << "the program does not answer";
    HANDLE windowThread =
        ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, ::GetWindowThreadProcessId(program_.Frame(), nullptr));
    ASSERT_NE(windowThread, nullptr);
    const auto workingSet = [&] {
      PROCESS_MEMORY_COUNTERS memory{};
      memory.cb = sizeof(memory);
      return ::K32GetProcessMemoryInfo(program_.Process().Handle(), &memory, sizeof(memory)) ? memory.WorkingSetSize
                                                                                             : SIZE_T{0};
    };
    for (const wchar_t* name : names) {
      SCOPED_TRACE(Narrow(name));
      std::printf("%s:\n", Narrow(name).c_str());
      const SIZE_T before = workingSet();
      SIZE_T most = before;
      const auto watched = [&](const std::function<bool()>& condition) {
        return [&, condition] {
          most = std::max(most, workingSet());
          return condition();
        };
      };
      HWND previous = program_.TopViewer();
      AnswerProbe probe(program_.Frame());
      ASSERT_EQ(Narrow(program_.ClickRow(program_.RowOf(name))), "");
      std::wstring text;
      const bool words = WaitUntil(watched([&] {
                                     HWND viewer = program_.TopViewer();
                                     if (viewer == nullptr || viewer == previous) return false;
                                     text = program_.ViewerText();
                                     return text.rfind(L"First words.", 0) == 0 && text.size() >= 8 &&
                                            text.compare(text.size() - 8, 8, L"The end.") == 0;
                                   }),
                                   120000);
      EXPECT_TRUE(words) << "the words are not shown: " << Narrow(text.substr(0, 60));
      EXPECT_TRUE(WaitUntil(watched([&] {
                              return program_.Notice() ==
                                     L"Pictures of the document are left out: they are more than the preview can hold.";
                            }),
                            30000))
          << "the notice says \"" << Narrow(program_.Notice()) << "\"";
      HWND viewer = program_.TopViewer();
      HWND edit = viewer != nullptr ? FindDescendantById(viewer, PaneProgram::kRichEditId) : nullptr;
      ASSERT_NE(edit, nullptr);
      // The first pictures, side by side: a row of more of them than a line of
      // words is long. Wine's rich edit reads a bitmap's bits one colour further on
      // than its header ends, which shows a picture of one pixel as the black of
      // the padding after it: red or black.
      const auto firstPictures = [&] { return LongestRunNear(edit, {RGB(0xFF, 0, 0), RGB(0, 0, 0)}, 48); };
      EXPECT_TRUE(WaitUntil(watched([&] { return firstPictures() >= 100; }), 120000))
          << "the first pictures did not come: the longest row of them is " << firstPictures() << " pixels";
      // Watched until the window's thread spends less than a twentieth of the
      // processor's seconds twice in a row: every picture put in.
      int quiet = 0;
      WaitUntil(watched([&] {
                  const double spent = ThreadSeconds(windowThread);
                  ::Sleep(1000);
                  quiet = ThreadSeconds(windowThread) - spent < 0.05 ? quiet + 1 : 0;
                  return quiet >= 2;
                }),
                60000);
      probe.Stop();
      Screenshot(program_.Frame(), std::wstring(L"many-pictures-") + name);
      std::printf("  %d probes unanswered, the longest answer %.2f s, the longest step of the window's thread %.2f s "
                  "of processor time; the working set %llu MB before, at most %llu MB; %s\n",
                  probe.unanswered, probe.longestAnswerSeconds, probe.longestStepProcessorSeconds,
                  static_cast<unsigned long long>(before >> 20), static_cast<unsigned long long>(most >> 20),
                  quiet >= 2 ? "the window's thread came to rest" : "pictures still went in after a minute");
      EXPECT_LE(probe.longestStepProcessorSeconds, 0.4)
          << "a step of the window's thread took " << probe.longestStepProcessorSeconds << " s of processor time";
      EXPECT_LT(most, before + (SIZE_T{300} << 20)) << "the working set grew by " << ((most - before) >> 20) << " MB";
    }
    ::CloseHandle(windowThread);
    EXPECT_EQ(Narrow(program_.Exit()), "");
  }
};

TEST_F(ManyPicturesPreview, ThirtyFiveThousandPicturesInBinaryAndTenThousandByDigitsNeverHoldTheWindow) {
  ShowsEachBesideABusyLoop({L"bin35000.rtf", L"hex10000.rtf"});
}

TEST_F(ManyPicturesPreview, ThirtyFiveThousandPicturesInDigitsAndTenThousandInBinaryNeverHoldTheWindow) {
  ShowsEachBesideABusyLoop({L"hex35000.rtf", L"bin10000.rtf"});
}

}  // namespace
