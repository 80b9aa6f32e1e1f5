// The picture decoder's process as the program uses it, under Wine: a picture's
// pixels come back through the shared section; a decoder that takes too long, or
// holds more than its limit while it runs, or is no longer wanted, is ended and says
// why; a picture the decoder cannot read is damaged.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ChildDecode.h"
#include "ImageFormat.h"

namespace preview {
namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A 24-bit BMP of one colour.
std::vector<std::uint8_t> Bmp(unsigned width, unsigned height, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const unsigned row = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(out, 54 + row * height);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height);
  Put16(out, 1);
  Put16(out, 24);
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) out.insert(out.end(), {blue, green, red});
    out.resize(out.size() + (row - width * 3));
  }
  return out;
}

ChildDecodeLimits Limits(std::uint64_t memory, std::uint32_t milliseconds) {
  ChildDecodeLimits limits;
  limits.mostPixelBytes = 64ull << 20;
  limits.mostMemoryBytes = memory;
  limits.milliseconds = milliseconds;
  return limits;
}

TEST(ChildDecodeTest, APictureComesBackAsItsPixels) {
  const std::vector<std::uint8_t> bmp = Bmp(40, 30, 0x20, 0xC0, 0x40);
  for (DecodeMode mode : {DecodeMode::kImage, DecodeMode::kPagePicture}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ChildDecodeResult result = DecodeInChild(mode, kImageBmp, bmp, Limits(256ull << 20, 30000), nullptr);
    ASSERT_EQ(result.failure, DecodeFailure::kNone);
    ASSERT_EQ(result.pixels.Width(), 40u);
    ASSERT_EQ(result.pixels.Height(), 30u);
    const std::uint32_t pixel = result.pixels.Data()[15 * 40 + 20];
    EXPECT_EQ(pixel & 0xFFFFFF, 0x20C040u);
    // The decoder's memory was read while it ran.
    std::printf("decoder's private bytes at most %llu KB\n",
                static_cast<unsigned long long>(result.mostPrivateBytes >> 10));
  }
}

// A TGA, as most are written, without the footer that would name it: known by its
// name, it is decoded.
TEST(ChildDecodeTest, ATgaWithoutItsFooterComesBackAsItsPixels) {
  std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(tga, 12);
  Put16(tga, 10);
  tga.insert(tga.end(), {24, 0});
  for (int i = 0; i < 12 * 10; ++i) tga.insert(tga.end(), {0x40, 0xC0, 0x20});
  ChildDecodeResult result = DecodeInChild(DecodeMode::kImage, kImageTga, tga, Limits(256ull << 20, 30000), nullptr);
  ASSERT_EQ(result.failure, DecodeFailure::kNone);
  ASSERT_EQ(result.pixels.Width(), 12u);
  ASSERT_EQ(result.pixels.Height(), 10u);
  EXPECT_EQ(result.pixels.Data()[5 * 12 + 6] & 0xFFFFFF, 0x20C040u);
}

TEST(ChildDecodeTest, BytesThatAreNoPictureAreDamaged) {
  const std::vector<std::uint8_t> junk(1000, 0x5A);
  EXPECT_EQ(DecodeInChild(DecodeMode::kImage, kImagePng, junk, Limits(256ull << 20, 30000), nullptr).failure,
            DecodeFailure::kDamaged);
  EXPECT_EQ(DecodeInChild(DecodeMode::kPagePicture, 0, junk, Limits(256ull << 20, 30000), nullptr).failure,
            DecodeFailure::kDamaged);
}

TEST(ChildDecodeTest, ADecoderPastItsDeadlineOrItsMemoryIsEnded) {
  const std::vector<std::uint8_t> bmp = Bmp(40, 30, 0, 0, 0);
  // No process starts within a millisecond.
  ChildDecodeResult late = DecodeInChild(DecodeMode::kImage, kImageBmp, bmp, Limits(256ull << 20, 1), nullptr);
  EXPECT_EQ(late.failure, DecodeFailure::kTooMuchWork);
  EXPECT_TRUE(late.pixels.Empty());
  // Nor holds less than a page.
  ChildDecodeResult large = DecodeInChild(DecodeMode::kImage, kImageBmp, bmp, Limits(4096, 30000), nullptr);
  EXPECT_EQ(large.failure, DecodeFailure::kTooLarge);
  EXPECT_TRUE(large.pixels.Empty());
}

// A grey progressive JPEG of 4096 x 4096 whose DC scan is followed by `scans` scans
// of the first AC coefficient, each one run of empty blocks: the decoder walks the
// picture's 262,144 blocks for each, for seconds.
std::vector<std::uint8_t> JpegOfManyScans(int scans) {
  std::vector<std::uint8_t> out{0xFF, 0xD8};
  const auto segment = [&](std::uint8_t marker, const std::vector<std::uint8_t>& content) {
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>((content.size() + 2) >> 8),
                           static_cast<std::uint8_t>(content.size() + 2)});
    out.insert(out.end(), content.begin(), content.end());
  };
  std::vector<std::uint8_t> table(65, 1);
  table[0] = 0;
  segment(0xDB, table);
  segment(0xC2, {8, 0x10, 0x00, 0x10, 0x00, 1, 1, 0x11, 0});
  std::vector<std::uint8_t> huffman(18, 0);
  huffman[1] = 1;  // one code of one bit
  segment(0xC4, huffman);
  huffman[0] = 0x10;
  huffman[17] = 0xE0;  // a run of 16,384 empty blocks
  segment(0xC4, huffman);
  segment(0xDA, {1, 1, 0x00, 0, 0, 0});
  out.resize(out.size() + 262144 / 8);
  for (int scan = 0; scan < scans; ++scan) {
    segment(0xDA, {1, 1, 0x00, 1, 1, 0});
    out.resize(out.size() + 30);
  }
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

TEST(ChildDecodeTest, ADecoderNoLongerWantedIsEndedAtOnce) {
  const std::vector<std::uint8_t> jpeg = JpegOfManyScans(20000);
  HANDLE stop = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // Asked to stop before it starts: no decoder at all.
  EXPECT_TRUE(DecodeInChild(DecodeMode::kImage, kImageJpeg, jpeg, Limits(256ull << 20, 60000), stop).stopped);
  // Asked while it runs, by the event and by the flag, from another thread.
  for (bool byEvent : {true, false}) {
    SCOPED_TRACE(byEvent ? "event" : "flag");
    ::ResetEvent(stop);
    std::atomic<bool> flag{false};
    std::thread asker([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      if (byEvent)
        ::SetEvent(stop);
      else
        flag = true;
    });
    const ULONGLONG started = ::GetTickCount64();
    ChildDecodeResult stopped =
        DecodeInChild(DecodeMode::kImage, kImageJpeg, jpeg, Limits(256ull << 20, 60000), stop, &flag);
    asker.join();
    std::printf("ended %llu ms after it was started\n", static_cast<unsigned long long>(::GetTickCount64() - started));
    EXPECT_TRUE(stopped.stopped);
    EXPECT_TRUE(stopped.pixels.Empty());
  }
  ::CloseHandle(stop);
}

// Starting the decoder on a busy machine: a failure of the moment is tried again, a
// decoder that is not there is missing at once, and a stop ends the trying.
TEST(ChildDecodeTest, AStartThatFailsForAMomentIsTriedAgain) {
  struct Case {
    const char* what;
    DWORD error;
    int failures;
    bool stopAtPause;
    bool started;
    int tries;
  };
  const Case cases[] = {
      {"no memory for a moment", ERROR_NOT_ENOUGH_MEMORY, 2, false, true, 3},
      {"no process slot for a moment", ERROR_NO_SYSTEM_RESOURCES, 1, false, true, 2},
      {"never a process slot", ERROR_NO_SYSTEM_RESOURCES, 100, false, false, 6},
      {"no decoder program", ERROR_FILE_NOT_FOUND, 100, false, false, 1},
      {"no decoder folder", ERROR_PATH_NOT_FOUND, 100, false, false, 1},
      {"not a program", ERROR_BAD_EXE_FORMAT, 100, false, false, 1},
      {"no longer wanted", ERROR_NOT_ENOUGH_MEMORY, 100, true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int tries = 0;
    DWORD paused = 0;
    const bool started = StartRetryingMomentaryFailures(
        [&] {
          if (++tries > c.failures) return true;
          ::SetLastError(c.error);
          return false;
        },
        [&](DWORD milliseconds) {
          paused += milliseconds;
          return !c.stopAtPause;
        });
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(tries, c.tries);
    EXPECT_LE(paused, 5000u);
  }
}

}  // namespace
}  // namespace preview
