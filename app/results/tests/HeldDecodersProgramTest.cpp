// Included at the end of PreviewRoadProgramTest.cpp: its fixtures are shared.

// An album of sixty large photos (write_picture_pages.py's album.html) whose decoders
// are held by a stop signal as each comes (once it runs its own code), from 1.6 s to
// 4 s after its click, beside a busy loop on the program's core (as a user
// whose machine holds them, or a debugger): the photo clicked then is shown within
// 2 s of its click, the window answers every question within a second meanwhile, its
// thread never busy for long (by its processor time), and the program holds no more
// than 300 MB above what it held before.
class HeldDecodersPreview : public PicturePagePreview {};

TEST_F(HeldDecodersPreview, DecodersHeldWhileAnAlbumLoadsHoldNeitherTheWindowNorTheNextPhoto) {
  constexpr SIZE_T kMostAboveIdle = SIZE_T{300} << 20;
  HWND list = nullptr, tree = nullptr, pane = nullptr;
  ASSERT_EQ(OpenPages(list, tree, pane), "");
  const SIZE_T idle = ProgramAndDecoders();
  BusyLoopBeside busy(program_->Handle());
  ASSERT_TRUE(busy.Sharing()) << "the program and the busy loop could not be held to one processor";

  std::optional<AnswerProbe> probe(std::in_place, frame_);
  std::optional<QueuedAnswerProbe> queued(std::in_place, list);
  std::optional<MemoryProbe> memory(std::in_place);
  const int albumRow = RowOf(list, L"album.html");
  ASSERT_GE(albumRow, 0) << "album.html is not listed";
  ::SendMessageW(list, LVM_ENSUREVISIBLE, albumRow, FALSE);
  ASSERT_EQ(ClickRowName(list, albumRow, (++clicks_ % 2) == 0), L"");
  const ULONGLONG albumClicked = ::GetTickCount64();
  // Every decoder the program has, held as it comes, from 1.6 s to 4 s.
  ::Sleep(1600);
  const ULONGLONG sinceAlbum = ::GetTickCount64() - albumClicked;
  const std::vector<std::string> held =
      HoldDecodersFor(Id(), sinceAlbum < 4000 ? static_cast<DWORD>(4000 - sinceAlbum) : 0);

  // The next photo, clicked at once.
  std::wstring said;
  const long long shownMs = ClickAndTimeLinePhoto(list, pane, said);
  probe->Stop();
  queued->Stop();
  const SIZE_T highest = memory->Stop();
  Screenshot(pane, L"held-decoders-next-photo");
  EndHeld(held);
  std::printf("%zu decoders held while album.html loads; the next photo shown %lld ms after its click; %d questions "
              "unanswered, longest answer %.2f s, longest step %.2f s of processor time, through the queue %.2f s, "
              "%d unanswered; held at most %llu MB above idle\n",
              held.size(), shownMs, probe->unanswered, probe->longestAnswerSeconds,
              probe->longestStepProcessorSeconds, queued->longestStepProcessorSeconds, queued->unanswered,
              static_cast<unsigned long long>((highest > idle ? highest - idle : 0) >> 20));
  EXPECT_FALSE(held.empty()) << "no decoder of the program could be held";
  EXPECT_GE(shownMs, 0) << "the next photo was not shown: the pane says \"" << Narrow(said) << "\"";
  EXPECT_LE(shownMs, 2000) << "the next photo took more than 2 s to show";
  EXPECT_EQ(probe->unanswered, 0) << "the window did not answer a question within a second";
  EXPECT_EQ(queued->unanswered, 0) << "the window did not take a posted question within a second";
  EXPECT_LE(probe->longestStepProcessorSeconds, kLongestStepSeconds)
      << "a step of the window's thread took " << probe->longestStepProcessorSeconds << " s of processor time";
  EXPECT_LE(queued->longestStepProcessorSeconds, kLongestStepSeconds)
      << "a step of the window's thread held its queue for " << queued->longestStepProcessorSeconds
      << " s of processor time";
  EXPECT_LE(highest, idle + kMostAboveIdle) << "the program held " << ((highest - idle) >> 20) << " MB above idle";
  EXPECT_TRUE(program_->Running()) << "the program ended";
  ExitProgram();
}
