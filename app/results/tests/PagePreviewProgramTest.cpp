// Recovered pages of drive Q: (map-page-drive.sh, write_address_pages.py) in the
// real program, each beside a busy loop on the program's core. A page naming the
// machine's files in every spelling opens none of them (watched from the Linux side
// by page-canaries.sh), shows its own two pictures beside it and says why each other
// is left out; pages of 10,000 absent pictures beside a folder of 25,000 files, of
// 10,000 pictures of which 1,000 are there, and of 200 pictures of 1 MB answer every
// probe, through the window's queue too, leave the temporary folder as it was, and
// a photo clicked after them, also while they still load, is shown within 2 s.
// Included by PreviewRoadProgramTest.cpp, whose fixtures the tests share.

class PagePreview : public CraftedFilePreview {
 protected:
  // Each program starts on the results of one Quick Scan of Q:, from its snapshot.
  static void SetUpTestSuite() {
    ASSERT_TRUE(EnsureDrive(L'Q', PAGE_DRIVE_UNIX_DIR, "page-fat32.img")) << "drive Q: could not be defined";
    snapshot_ = new std::wstring(TempPath(L"Pelmo Page Files.vbrx"));
    ASSERT_EQ(MakeQuickScanSnapshot(u"Q:\\", *snapshot_), L"");
  }

  // The colours of the pictures the page of every spelling shows, and of the photo
  // (write_crafted_files.SPELLING_SHOWN, write_address_pages.PHOTO_COLOUR).
  static constexpr COLORREF kShownColours[] = {RGB(0xE0, 0x20, 0xE0), RGB(0x20, 0xC0, 0xC0)};
  static constexpr COLORREF kPhotoColour = RGB(0x20, 0xA0, 0xE0);

  // How many pixels of the window are of the colour, as the screen shows them.
  static int PixelsOf(HWND window, COLORREF colour) {
    const std::vector<uint32_t> pixels = ScreenPixels(window);
    return static_cast<int>(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) {
      return std::abs(static_cast<int>((p >> 16) & 0xFF) - GetRValue(colour)) < 24 &&
             std::abs(static_cast<int>((p >> 8) & 0xFF) - GetGValue(colour)) < 24 &&
             std::abs(static_cast<int>(p & 0xFF) - GetBValue(colour)) < 24;
    }));
  }

  // The photo shown by the image view: a good part of the view its colour.
  static std::string PhotoShown(HWND viewer) {
    RECT client{};
    ::GetClientRect(viewer, &client);
    return PixelsOf(viewer, kPhotoColour) >= client.right * client.bottom / 8 ? "" : "the photo is not shown";
  }

  // What the watch of the machine's files wrote: "open PATH" and "read PATH" lines.
  static std::vector<std::string> CanaryEvents() {
    std::ifstream log(std::string("Z:" PAGE_DRIVE_UNIX_DIR "/canaries.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
      if (line != "ready") lines.push_back(line);
    return lines;
  }

  // The bytes of the files in the temporary folder.
  static unsigned long long TempFolderBytes() {
    unsigned long long bytes = 0;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((TempFolder() + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        bytes += (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return bytes;
  }

  // The most the temporary folder grew, polled on a thread of its own until Stop.
  class TempFolderGrowth {
   public:
    TempFolderGrowth() : before_(TempFolderBytes()), thread_([this] {
      while (!stop_) {
        const unsigned long long now = TempFolderBytes();
        if (now > before_) most_ = std::max(most_.load(), now - before_);
        ::Sleep(50);
      }
    }) {}
    ~TempFolderGrowth() { Stop(); }
    unsigned long long Stop() {
      stop_ = true;
      if (thread_.joinable()) thread_.join();
      return most_;
    }

   private:
    const unsigned long long before_;
    std::atomic<bool> stop_{false};
    std::atomic<unsigned long long> most_{0};
    std::thread thread_;
  };

  // The program on the snapshot of Q:, its folder "pages" listed. Empty when it is.
  static std::string OpenPages(HWND& list, HWND& pane) {
    HWND results = StartProgram();
    if (results == nullptr) return "the program did not start and show the results of the snapshot of Q:";
    list = FindDescendantById(results, kResultListId);
    HWND tree = FindDescendantById(results, kResultTreeId);
    pane = FindDescendantById(results, kPreviewPaneId);
    if (list == nullptr || tree == nullptr || pane == nullptr) return "the results page lacks its list, tree or pane";
    if (std::string opened = OpenRootFolder(tree, list, L"pages", L"traversal.html"); !opened.empty()) return opened;
    return WaitForAnswer(frame_) ? "" : "the program does not answer";
  }

  static void JudgeSteps(const std::string& what, const Watched& seen) {
    std::printf("%s: shown after %.1f s; longest answer %.2f s, %d unanswered, step %.2f s of processor time; "
                "through the queue %.2f s, %d unanswered, step %.2f s\n",
                what.c_str(), seen.shownSeconds, seen.longestAnswerSeconds, seen.unanswered,
                seen.longestStepProcessorSeconds, seen.longestQueuedAnswerSeconds, seen.queuedUnanswered,
                seen.longestQueuedStepProcessorSeconds);
    EXPECT_EQ(seen.shown, "") << what;
    EXPECT_LE(seen.longestStepProcessorSeconds, kLongestStepSeconds)
        << what << ": a step of the window's thread took " << seen.longestStepProcessorSeconds << " s of processor time";
    EXPECT_LE(seen.longestQueuedStepProcessorSeconds, kLongestStepSeconds)
        << what << ": a step of the window's thread held its queue for " << seen.longestQueuedStepProcessorSeconds
        << " s of processor time; " << seen.queuedUnanswered << " posted questions waited more than a second";
  }
};

TEST_F(PagePreview, APageNamingTheMachinesFilesInEverySpellingOpensNoneShowsItsOwnAndSaysWhy) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, pane), "");

  // The watch sees what is opened of the machine's files: the test opens its own
  // control files, in C:\ and in the folder of /tmp.
  for (const std::wstring& control :
       {std::wstring(L"C:\\controlcanary.jpg"),
        L"Z:" + Widen(ReadAll(L"Z:" PAGE_DRIVE_UNIX_DIR L"/canary-folder.txt")) + L"/controlcanary.jpg"}) {
    std::ifstream opened(std::string(control.begin(), control.end()));
    EXPECT_TRUE(opened.good()) << "the control file " << Narrow(control) << " is not there";
  }
  EXPECT_TRUE(WaitUntil([] {
    int seen = 0;
    for (const std::string& line : CanaryEvents()) seen += line.find("controlcanary.jpg") != std::string::npos;
    return seen >= 2;
  }, 10000)) << "the watch of the machine's files did not see the test open its control files";

  const SIZE_T baseline = ProgramAndDecoders();
  const Watched seen = ClickAndWatch(list, pane, L"traversal.html", PageLeavingOut(L"Every spelling", 2), baseline);
  JudgeSteps("traversal.html", seen);
  HWND viewer = TopViewer(pane);
  ASSERT_NE(viewer, nullptr);
  const std::wstring status = StatusText(viewer);
  std::printf("traversal.html: %ls\n", status.c_str());
  // Every kind of address the page writes is left out for what it is.
  for (const wchar_t* reason : {L" not on the drive being recovered", L" on the web", L" naming no file",
                                L" not found by the scan"})
    EXPECT_NE(status.find(reason), std::wstring::npos) << "the status does not say " << Narrow(reason);
  // Its own two pictures, each named in several spellings, are shown.
  for (COLORREF colour : kShownColours)
    EXPECT_GE(PixelsOf(viewer, colour), 40 * 40 / 2) << "a picture beside the page is not shown";
  ScreenshotOfPainted(pane, L"page-every-spelling");

  // Every picture of the page has ended (the page is ready): none of the machine's
  // files was opened.
  std::vector<std::string> opened;
  for (const std::string& line : CanaryEvents())
    if (line.find("pagecanary.jpg") != std::string::npos) opened.push_back(line);
  EXPECT_TRUE(opened.empty()) << "the program opened " << opened.size() << " files of the machine, the first "
                              << (opened.empty() ? std::string() : opened.front());

  // The next preview comes, and the program ended with none of them opened either.
  const Watched next = ClickAndWatch(list, pane, L"small.txt", [](HWND v) -> std::string {
    HWND edit = FindDescendantById(v, kRichEditId);
    return edit != nullptr && RichText(edit).find(L"A small text") == 0 ? "" : "not the small text";
  }, baseline);
  JudgeSteps("small.txt after traversal.html", next);
  ExitProgram();
  for (const std::string& line : CanaryEvents())
    EXPECT_EQ(line.find("pagecanary.jpg"), std::string::npos) << "the program opened " << line;
}

TEST_F(PagePreview, PagesOfThousandsOfNamesNeverHoldTheWindowAndAPhotoAfterThemIsShownWithinTwoSeconds) {
  struct NamesPage {
    const wchar_t* name;
    const wchar_t* title;
    int shown;  // -1: as many as the page's share takes
  };
  for (const NamesPage& page : {NamesPage{L"absent.html", L"Absent pictures", 0},
                                NamesPage{L"present.html", L"Present and absent pictures", 1000},
                                NamesPage{L"heavy.html", L"Heavy pictures", -1}}) {
    const std::string name = Narrow(page.name);
    SCOPED_TRACE(name);
    HWND list = nullptr, pane = nullptr;
    ASSERT_EQ(OpenPages(list, pane), "");
    const SIZE_T baseline = ProgramAndDecoders();

    // The page, until every picture is in or left out with its reason.
    TempFolderGrowth temp;
    JudgeSteps(name, ClickAndWatch(list, pane, page.name, PageLeavingOut(page.title, page.shown), baseline));
    ScreenshotOfPainted(pane, L"page-" + std::wstring(page.name).substr(0, std::wstring(page.name).find(L'.')));
    // A photo after it.
    const Watched photo = ClickAndWatch(list, pane, L"photo.jpg", PhotoShown, baseline);
    JudgeSteps("photo.jpg after " + name, photo);
    EXPECT_LE(photo.shownSeconds, 2.0) << "the photo took more than 2 s to show";

    // The page again, and the photo clicked as soon as the page's view comes, while
    // the page still looks its pictures up: the later click wins within 2 s.
    HWND before = TopViewer(pane);
    ASSERT_EQ(ClickRowName(list, RowOf(list, page.name), (++clicks_ % 2) == 0), L"");
    EXPECT_TRUE(WaitUntil([&] {
      HWND viewer = TopViewer(pane);
      return viewer != nullptr && viewer != before;
    }, 30000)) << "the page's view did not come";
    const Watched soon = ClickAndWatch(list, pane, L"photo.jpg", PhotoShown, baseline);
    JudgeSteps("photo.jpg clicked while " + name + " loads", soon);
    EXPECT_LE(soon.shownSeconds, 2.0) << "the photo clicked while the page loads took more than 2 s to show";
    Screenshot(pane, L"page-photo-after-" + std::wstring(page.name).substr(0, std::wstring(page.name).find(L'.')));

    // Copies are read and gone at once: the temporary folder holds a few at a time.
    const unsigned long long grown = temp.Stop();
    std::printf("%s: the temporary folder grew by %llu KB at most\n", name.c_str(), grown / 1024);
    EXPECT_LE(grown, 32ull << 20) << "the page's copies filled the temporary folder";
    EXPECT_TRUE(program_->Running()) << "the program ended";
    EXPECT_EQ(DecodersFallen(pane), 0) << "a picture decoder fell over";
    ExitProgram();
  }
}
