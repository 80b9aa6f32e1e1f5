// Recovered pages of drive Q: (map-page-drive.sh, write_address_pages.py) in the
// real program, each beside a busy loop on the program's core. A page naming the
// machine's files in every spelling opens none of them (watched from the Linux side
// by page-canaries.sh), shows its own two pictures beside it and says why each other
// is left out; pages of 10,000 absent pictures beside a folder of 25,000 files, of
// 10,000 pictures of which 1,000 are there, and of 200 pictures of 1 MB answer every
// probe, through the window's queue too, leave the temporary folder as it was, and
// a photo clicked after them, also while they still load, is shown within 2 s.
// Pages in the character sets pages are saved in (folder "charsets",
// write_charset_pages.py) are read in theirs and drawn in their own letters.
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

  // The program on the snapshot of Q:, a folder of it listed. Empty when it is.
  static std::string OpenPages(HWND& list, HWND& pane, const wchar_t* folder = L"pages",
                               const wchar_t* fileInIt = L"traversal.html") {
    HWND results = StartProgram();
    if (results == nullptr) return "the program did not start and show the results of the snapshot of Q:";
    list = FindDescendantById(results, kResultListId);
    HWND tree = FindDescendantById(results, kResultTreeId);
    pane = FindDescendantById(results, kPreviewPaneId);
    if (list == nullptr || tree == nullptr || pane == nullptr) return "the results page lacks its list, tree or pane";
    if (std::string opened = OpenRootFolder(tree, list, folder, fileInIt); !opened.empty()) return opened;
    return WaitForAnswer(frame_) ? "" : "the program does not answer";
  }

  // How many pixels of the window are of the colour, and the mean column they lie in.
  struct Ink {
    int pixels = 0;
    double column = 0;
  };

  static Ink InkOf(HWND window, COLORREF colour) {
    RECT client{};
    ::GetClientRect(window, &client);
    const std::vector<uint32_t> pixels = ScreenPixels(window);
    Ink ink;
    long long columns = 0;
    for (std::size_t i = 0; i < pixels.size() && client.right > 0; ++i) {
      const uint32_t p = pixels[i];
      if (std::abs(static_cast<int>((p >> 16) & 0xFF) - GetRValue(colour)) < 48 &&
          std::abs(static_cast<int>((p >> 8) & 0xFF) - GetGValue(colour)) < 48 &&
          std::abs(static_cast<int>(p & 0xFF) - GetBValue(colour)) < 48) {
        ++ink.pixels;
        columns += static_cast<long long>(i % static_cast<std::size_t>(client.right));
      }
    }
    if (ink.pixels > 0) ink.column = static_cast<double>(columns) / ink.pixels;
    return ink;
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

TEST_F(PagePreview, PagesAreReadInTheirCharacterSetsAndDrawnInTheirOwnLetters) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, pane, L"charsets", L"utf16.html"), "");
  const SIZE_T baseline = ProgramAndDecoders();
  // Beside a busy loop on the program's core, as on a machine whose cores are all busy.
  BusyLoopBeside busy(program_->Handle());
  ASSERT_TRUE(busy.Sharing()) << "the program and the busy loop could not be held to one processor";

  const auto inkOf = InkOf;
  // The page's text as the renderer read it: what it writes beside the program.
  const auto pageText = [] {
    std::wstring dump = ProgramPath();
    dump.replace(dump.rfind(L'.'), std::wstring::npos, L".txt");
    const std::string bytes = ReadAll(dump);
    std::wstring text(bytes.size() / 2, L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text;
  };

  struct Page {
    const wchar_t* name;
    std::wstring title;  // the page's title, which the pane's viewer carries
    std::wstring text;   // words of its text
    bool letters;        // drawn large: a thin letter in red, a full one in blue
  };
  const std::vector<Page> pages = {
      {L"arabic.html", L"\u0635\u0641\u062D\u0629 \u0639\u0631\u0628\u064A\u0629",
       L"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", true},
      {L"hebrew.html", L"\u05E2\u05DE\u05D5\u05D3 \u05D1\u05E2\u05D1\u05E8\u05D9\u05EA", L"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",
       true},
      {L"chinese.html", L"\u4E2D\u6587\u7F51\u9875", L"\u4F60\u597D\uFF0C\u4E16\u754C", true},
      {L"accented.html", L"\u00C9t\u00E9 \u00E0 Paris", L"Un \u00E9t\u00E9 tr\u00E8s chaud, na\u00EFve fa\u00E7ade.", false},
      {L"utf16.html", L"\u0421\u0442\u0440\u0430\u043D\u0438\u0446\u0430 UTF-16", L"\u041F\u0440\u0438\u0432\u0435\u0442 \u4E2D\u6587 \u00E9t\u00E9",
       false},
      {L"cp1252.html", L"Cr\u00E8me br\u00FBl\u00E9e \u2013 caf\u00E9", L"\u201CGr\u00FC\u00DFe\u201D \u2013 \u20AC 5", false},
      {L"cp1251.html", L"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440",
       L"\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435", false},
      // 9.8 KB of Arabic, a text area of 1,400 letters among it: all of it shown.
      {L"rtlform.html", L"\u0627\u0633\u062A\u0645\u0627\u0631\u0629", L"\u0633\u0644\u0627\u0645 \u0633\u0644\u0627\u0645", false},
      // The character sets the preview reads itself, four-byte letters of gb18030 and
      // half-width katakana among them.
      {L"gb18030.html", L"\u4E2D\u6587\u7F51\u9875", L"\u4F60\u597D\uFF0C\u4E16\u754C \u00C0 \U0001F600", true},
      {L"eucjp.html", L"\u65E5\u672C\u8A9E\u306E\u30DA\u30FC\u30B8",
       L"\u3053\u3093\u306B\u3061\u306F\u3001\u4E16\u754C \uFF71\uFF72", true},
      {L"iso2022jp.html", L"\u65E5\u672C\u8A9E\u306E\u30DA\u30FC\u30B8", L"\u3053\u3093\u306B\u3061\u306F\u3001\u4E16\u754C",
       true},
      // Chinese in the bold faces of headings.
      {L"heading.html", L"\u65B0\u95FB\u6807\u9898", L"\u4F60\u597D\uFF0C\u4E16\u754C", true},
      // A byte that is not UTF-8 is one mark; the page's other letters are its own.
      {L"badutf8.html", L"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440",
       L"\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435\uFFFD \u043C\u0438\u0440", false},
      {L"mostlyutf8.html", L"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440",
       L"\u0417\u0434\u0440\u0430\u0432\u0441\u0442\u0432\u0443\u0439\u0442\u0435\uFFFD\uFFFD \u043C\u0438\u0440", false},
  };
  for (const Page& page : pages) {
    const std::string name = Narrow(page.name);
    SCOPED_TRACE(name);
    JudgeSteps(name, ClickAndWatch(list, pane, page.name, PageReady, baseline));
    HWND viewer = TopViewer(pane);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(WindowText(viewer), page.title) << "the title reads " << Narrow(WindowText(viewer));
    EXPECT_NE(pageText().find(page.text), std::wstring::npos) << "the page's text is not read in its character set";
    const std::wstring status = StatusText(viewer);
    EXPECT_EQ(status.find(L"left out"), std::wstring::npos) << Narrow(status);
    const std::wstring shot = L"charset-" + std::wstring(page.name).substr(0, std::wstring(page.name).find(L'.'));
    ScreenshotOfPainted(pane, shot);
    if (page.letters) {
      // Letters, not boxes: a box takes the same ink whatever letter it stands for.
      const Ink thin = inkOf(viewer, RGB(0xE0, 0, 0)), full = inkOf(viewer, RGB(0, 0, 0xE0));
      std::printf("%s: the thin letters take %d pixels, the full ones %d\n", name.c_str(), thin.pixels, full.pixels);
      EXPECT_GT(thin.pixels, 20) << "the thin letters are not drawn";
      EXPECT_GT(full.pixels, thin.pixels * 3 / 2) << "the letters are drawn as boxes";
    }
    if (page.name == std::wstring(L"hebrew.html")) {
      // The line's first word stands right of its second.
      const Ink first = inkOf(viewer, RGB(0, 0xA0, 0)), second = inkOf(viewer, RGB(0xC0, 0, 0xC0));
      EXPECT_GT(first.pixels, 20);
      EXPECT_GT(second.pixels, 20);
      EXPECT_GT(first.column, second.column) << "the words written right to left are drawn left to right";
    }
    if (page.name == std::wstring(L"accented.html")) {
      // The field at the page's top holds the word as the page wrote it, in the
      // control made when the user clicks into it.
      HWND canvas = FindDescendantByClass(viewer, L"#32770");
      ASSERT_NE(canvas, nullptr);
      EXPECT_EQ(ClickWhenReady(canvas, POINT{20, 10}), L"");
      HWND edit = nullptr;
      EXPECT_TRUE(WaitUntil([&] { return (edit = FindDescendantByClass(canvas, L"Edit")) != nullptr; }, 10000))
          << "no control came for the field";
      wchar_t held[64] = {};
      DWORD_PTR copied = 0;
      if (edit != nullptr)
        ::SendMessageTimeoutW(edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(held), SMTO_BLOCK, 5000, &copied);
      EXPECT_EQ(std::wstring(held), L"\u00E9t\u00E9") << Narrow(held);
      ScreenshotOfPainted(pane, L"charset-accented-field");
    }
  }

  // A text area holding more than the preview shows of one says so, not that the
  // page is too large.
  JudgeSteps("longfield.html", ClickAndWatch(list, pane, L"longfield.html", PageReady, baseline));
  const std::wstring status = StatusText(TopViewer(pane));
  EXPECT_NE(status.find(L"Part of this page is left out: a form field holds more text than the preview shows."),
            std::wstring::npos) << Narrow(status);
  EXPECT_EQ(status.find(L"too large"), std::wstring::npos) << Narrow(status);

  // A page of 10 MB: its name in the pane's header, and why it is not shown.
  HWND before = TopViewer(pane);
  JudgeSteps("big.html", ClickAndWatch(list, pane, L"big.html", [&](HWND viewer) -> std::string {
    return viewer != before && FindDescendantByClass(viewer, STATUSCLASSNAMEW) == nullptr ? "" : "a page's view";
  }, baseline));
  EXPECT_EQ(WindowText(TopViewer(pane)),
            L"File too large to preview\r\nThe preview shows files of up to 5 MB (5,242,880 bytes); recover this file "
            L"to see it.");
  ASSERT_TRUE(WaitUntilPainted(pane));
  // The header's text after "Preview:" (drawn at 75, 18): pixels unlike the band's
  // own colour in the column before it.
  RECT client{};
  ::GetClientRect(pane, &client);
  const std::vector<uint32_t> pixels = ScreenPixels(pane);
  int named = 0;
  for (int y = 16; y < 34 && y < client.bottom; ++y) {
    const uint32_t band = pixels[static_cast<std::size_t>(y) * client.right + 70];
    for (int x = 75; x < std::min<int>(client.right, 375); ++x) {
      const uint32_t p = pixels[static_cast<std::size_t>(y) * client.right + x];
      const int difference = std::abs(static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((band >> 16) & 0xFF)) +
                             std::abs(static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((band >> 8) & 0xFF)) +
                             std::abs(static_cast<int>(p & 0xFF) - static_cast<int>(band & 0xFF));
      named += difference > 120;
    }
  }
  EXPECT_GT(named, 40) << "the pane's header names no file";
  ScreenshotOfPainted(pane, L"charset-big");
  ExitProgram();
}

TEST_F(PagePreview, NumbersStandWhereTheBidirectionalAlgorithmPutsThemAndALongRightToLeftWordNeverHoldsTheWindow) {
  HWND list = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, pane, L"charsets", L"numbers.html"), "");
  const SIZE_T baseline = ProgramAndDecoders();

  // "عليكم السلام 17141 left" and "right 591 עולם שלום 62.70 end": each number is
  // drawn left of the words written right to left before it.
  JudgeSteps("numbers.html", ClickAndWatch(list, pane, L"numbers.html", PageReady, baseline));
  HWND viewer = TopViewer(pane);
  ASSERT_NE(viewer, nullptr);
  ScreenshotOfPainted(pane, L"charset-numbers");
  const Ink arabic = InkOf(viewer, RGB(0, 0xA0, 0)), number = InkOf(viewer, RGB(0xE0, 0, 0));
  const Ink hebrew = InkOf(viewer, RGB(0xC0, 0, 0xC0)), decimal = InkOf(viewer, RGB(0, 0, 0xE0));
  std::printf("numbers.html: Arabic at column %.0f, 17141 at %.0f; Hebrew at %.0f, 62.70 at %.0f\n", arabic.column,
              number.column, hebrew.column, decimal.column);
  for (const Ink& ink : {arabic, number, hebrew, decimal}) EXPECT_GT(ink.pixels, 20) << "a run is not drawn";
  EXPECT_LT(number.column, arabic.column) << "17141 is drawn right of the Arabic words before it";
  EXPECT_LT(decimal.column, hebrew.column) << "62.70 is drawn right of the Hebrew words before it";

  // One word of 100,000 Hebrew letters, as a page and as a text, beside a busy loop
  // on the program's core: no step of the window's thread is long while the word
  // comes, the text watched until all of it is in the view.
  BusyLoopBeside busy(program_->Handle());
  ASSERT_TRUE(busy.Sharing()) << "the program and the busy loop could not be held to one processor";
  JudgeSteps("rtlword.html", ClickAndWatch(list, pane, L"rtlword.html", PageReady, baseline));
  ScreenshotOfPainted(pane, L"charset-rtlword");
  JudgeSteps("rtlword.txt", ClickAndWatch(list, pane, L"rtlword.txt", [](HWND v) -> std::string {
    HWND edit = FindDescendantById(v, kRichEditId);
    if (edit == nullptr) return "no text view";
    DWORD_PTR length = 0;
    if (::SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_BLOCK, 10000, &length) == 0 || length < 100000)
      return "the word is not all in";
    return RichText(edit).find(L"\u05D0\u05D0\u05D0") == 0 ? "" : "not the long word";
  }, baseline));
  ScreenshotOfPainted(pane, L"charset-rtlword-text");
  ExitProgram();
}
