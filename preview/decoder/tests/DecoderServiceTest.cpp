// The decoder service as the program uses it, under Wine, with the real decoder's
// process: a picture's pixels come back through the shared section from one decoder
// kept warm; a job that takes too long, or whose decoder holds more than its limit
// while it runs, ends that decoder and a fresh one takes the next job; a job no
// longer wanted is dropped before it starts, and its decoder really ended when it
// runs on; the clicked file goes before a page's pictures.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "DecoderProcess.h"
#include "DecoderService.h"
#include "DrawnPicture.h"
#include "ImageFormat.h"
#include "PixelBytes.h"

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

DecodeJob Job(DecodeMode mode, int imageType, std::vector<std::uint8_t> bytes, std::uint64_t memory = 256ull << 20,
              std::uint32_t milliseconds = 30000) {
  DecodeJob job;
  job.mode = mode;
  job.imageType = imageType;
  job.bytes = std::move(bytes);
  job.limits.mostPixelBytes = 64ull << 20;
  job.limits.mostMemoryBytes = memory;
  job.limits.milliseconds = milliseconds;
  return job;
}

// Whether the process has ended within the time, by its handle opened while it ran.
bool EndsWithin(HANDLE process, DWORD milliseconds) {
  return process != nullptr && ::WaitForSingleObject(process, milliseconds) == WAIT_OBJECT_0;
}

HANDLE OpenDecoder(const DecoderService& service) {
  DWORD id = 0;
  for (int tries = 0; tries < 2000 && (id = service.DecoderProcessId()) == 0; ++tries) ::Sleep(10);
  return id != 0 ? ::OpenProcess(SYNCHRONIZE, FALSE, id) : nullptr;
}

TEST(DecoderServiceTest, PicturesComeBackAsTheirPixelsFromOneDecoderKeptWarm) {
  DecoderService service;
  // Started before the first job, ready when it comes.
  const ULONGLONG warmed = ::GetTickCount64();
  service.Warm();
  HANDLE decoder = OpenDecoder(service);
  std::printf("a decoder started in %llu ms\n", static_cast<unsigned long long>(::GetTickCount64() - warmed));
  const std::vector<std::uint8_t> bmp = Bmp(40, 30, 0x20, 0xC0, 0x40);
  for (DecodeMode mode : {DecodeMode::kImage, DecodeMode::kPagePicture, DecodeMode::kImage}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const ULONGLONG asked = ::GetTickCount64();
    DecodeResult result = service.Decode(Job(mode, kImageBmp, bmp), nullptr);
    ASSERT_EQ(result.failure, DecodeFailure::kNone);
    ASSERT_EQ(result.pixels.Width(), 40u);
    ASSERT_EQ(result.pixels.Height(), 30u);
    EXPECT_EQ(result.pixels.Data()[15 * 40 + 20] & 0xFFFFFF, 0x20C040u);
    std::printf("decoded in %llu ms\n", static_cast<unsigned long long>(::GetTickCount64() - asked));
  }
  EXPECT_EQ(service.JobsStarted(), 3u);
  // One serves, one is kept ready.
  EXPECT_LE(service.DecodersStarted(), 2u) << "each picture started a decoder of its own";
  ::CloseHandle(decoder);
  if (HANDLE warm = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, service.DecoderProcessId())) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    ::GetProcessMemoryInfo(warm, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory));
    std::printf("the warm decoder holds %llu KB private, %llu KB in its working set\n",
                static_cast<unsigned long long>(memory.PrivateUsage >> 10),
                static_cast<unsigned long long>(memory.WorkingSetSize >> 10));
    ::CloseHandle(warm);
  }
}

// A decoder's answer is its word: a size whose pixels do not lie within the section
// is refused, also where width x height x 4 would wrap in 64 bits to a small number.
TEST(DecoderServiceTest, AnAnsweredSizeIsHeldAgainstItsSectionWithoutOverflow) {
  constexpr std::uint64_t kRoom = 64ull << 20;
  struct Case {
    std::uint32_t width, height;
    std::uint64_t room;
    std::optional<std::uint64_t> bytes;
  };
  const Case cases[] = {
      {40, 30, kRoom, 4800},
      {4096, 4096, kRoom, kRoom},  // exactly the room
      {4096, 4097, kRoom, std::nullopt},
      // 1,073,758,201 x 4,294,901,789 x 4 wraps to 3.7 MB in 64 bits.
      {1073758201u, 4294901789u, kRoom, std::nullopt},
      {4294901789u, 1073758201u, ~0ull, std::nullopt},
      {0xFFFFFFFFu, 1, ~0ull, std::nullopt},  // past a signed 32-bit side
      {0x7FFFFFFFu, 0x7FFFFFFFu, ~0ull, 0x7FFFFFFFull * 0x7FFFFFFF * 4},
      {0, 30, kRoom, std::nullopt},
      {40, 0, kRoom, std::nullopt},
      {1, 1, 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(PixelBytesWithin(c.width, c.height, c.room), c.bytes);
  }
  // Pixels adopted are held against the view they came in.
  EXPECT_EQ(SharedPixels(nullptr, nullptr, kRoom, 1073758201u, 4294901789u).Bytes(), std::nullopt);
  EXPECT_EQ(SharedPixels(nullptr, nullptr, kRoom, 40, 30).Bytes(), std::optional<std::uint64_t>(4800));
}

// A TGA, as most are written, without the footer that would name it: known by its
// name, it is decoded.
TEST(DecoderServiceTest, ATgaWithoutItsFooterComesBackAsItsPixels) {
  std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(tga, 12);
  Put16(tga, 10);
  tga.insert(tga.end(), {24, 0});
  for (int i = 0; i < 12 * 10; ++i) tga.insert(tga.end(), {0x40, 0xC0, 0x20});
  DecoderService service;
  DecodeResult result = service.Decode(Job(DecodeMode::kImage, kImageTga, tga), nullptr);
  ASSERT_EQ(result.failure, DecodeFailure::kNone);
  ASSERT_EQ(result.pixels.Width(), 12u);
  ASSERT_EQ(result.pixels.Height(), 10u);
  EXPECT_EQ(result.pixels.Data()[5 * 12 + 6] & 0xFFFFFF, 0x20C040u);
}

TEST(DecoderServiceTest, BytesThatAreNoPictureAreDamagedAndTheDecoderGoesOn) {
  DecoderService service;
  const std::vector<std::uint8_t> junk(1000, 0x5A);
  EXPECT_EQ(service.Decode(Job(DecodeMode::kImage, kImagePng, junk), nullptr).failure, DecodeFailure::kDamaged);
  EXPECT_EQ(service.Decode(Job(DecodeMode::kPagePicture, 0, junk), nullptr).failure, DecodeFailure::kDamaged);
  EXPECT_EQ(service.Decode(Job(DecodeMode::kDrawnPicture, 0, junk), nullptr).failure, DecodeFailure::kDamaged);
  HANDLE decoder = OpenDecoder(service);
  EXPECT_EQ(service.Decode(Job(DecodeMode::kImage, kImageBmp, Bmp(4, 4, 0, 0, 0)), nullptr).failure,
            DecodeFailure::kNone);
  EXPECT_FALSE(EndsWithin(decoder, 0)) << "a damaged picture ended its decoder";
  if (decoder != nullptr) ::CloseHandle(decoder);
}

// An enhanced metafile drawn by GDI here: a blue square of 100 x 100 pixels.
std::vector<std::uint8_t> BlueSquareMetafile() {
  HDC meta = ::CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  const RECT square{0, 0, 100, 100};
  HBRUSH blue = ::CreateSolidBrush(RGB(0, 0, 255));
  ::FillRect(meta, &square, blue);
  ::DeleteObject(blue);
  HENHMETAFILE metafile = ::CloseEnhMetaFile(meta);
  std::vector<std::uint8_t> bytes(::GetEnhMetaFileBits(metafile, 0, nullptr));
  ::GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  ::DeleteEnhMetaFile(metafile);
  return bytes;
}

TEST(DecoderServiceTest, AMetafileIsPlayedInTheDecoderNoLargerThanTheViewDrawsIt) {
  DecoderService service;
  const std::vector<std::uint8_t> metafile = BlueSquareMetafile();
  DecodeJob job = Job(DecodeMode::kDrawnPicture, 0, metafile);
  job.drawn.fit = SIZE{40, 30};
  job.drawn.clip = SIZE{400, 300};
  DecodeResult drawn = service.Decode(std::move(job), nullptr);
  ASSERT_EQ(drawn.failure, DecodeFailure::kNone) << drawn.detail;
  EXPECT_TRUE(drawn.transparent);
  EXPECT_GT(drawn.pictureWidth, 40);
  // A square keeps its proportions in a room wider than high.
  ASSERT_EQ(drawn.pixels.Width(), 30u);
  ASSERT_EQ(drawn.pixels.Height(), 30u);
  EXPECT_EQ(drawn.pixels.Data()[15 * 30 + 15] & 0xFFFFFF, 0x0000FFu);

  // Its size at the screen's pixels an inch, rounded half up.
  EXPECT_EQ(HimetricToPixels(2540, 96), 96);
  EXPECT_EQ(HimetricToPixels(1, 96), 0);

  // Cut short, it is damaged, and the decoder says how.
  std::vector<std::uint8_t> cut = metafile;
  cut.resize(cut.size() - 24);
  job = Job(DecodeMode::kDrawnPicture, 0, cut);
  job.drawn.fit = job.drawn.clip = SIZE{40, 30};
  const DecodeResult damaged = service.Decode(std::move(job), nullptr);
  EXPECT_EQ(damaged.failure, DecodeFailure::kDamaged);
  EXPECT_FALSE(damaged.detail.empty());
}

// A Windows metafile that fills a square of 100 green, and one whose text counts
// 60,000 characters that it does not hold before the square.
std::vector<std::uint8_t> GreenSquareWindowsMetafile(bool textPastItsRecord) {
  HDC meta = ::CreateMetaFileW(nullptr);
  if (textPastItsRecord) ::TextOutA(meta, 0, 0, "Text", 4);
  const RECT square{0, 0, 100, 100};
  HBRUSH green = ::CreateSolidBrush(RGB(0, 255, 0));
  ::FillRect(meta, &square, green);
  ::DeleteObject(green);
  HMETAFILE metafile = ::CloseMetaFile(meta);
  std::vector<std::uint8_t> bytes(::GetMetaFileBitsEx(metafile, 0, nullptr));
  ::GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  ::DeleteMetaFile(metafile);
  // The text record's count of characters (META_TEXTOUT's first parameter,
  // META_EXTTEXTOUT's third) made 60,000.
  for (std::size_t at = 18; textPastItsRecord && at + 6 <= bytes.size();) {
    const std::uint32_t words = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
    const unsigned function = bytes[at + 4] | bytes[at + 5] << 8;
    if (function == 0x0521 || function == 0x0A32) {
      const std::size_t count = at + 6 + (function == 0x0521 ? 0 : 4);
      bytes[count] = 0x60;
      bytes[count + 1] = 0xEA;
      break;
    }
    if (words < 3) break;
    at += 2 * words;
  }
  return bytes;
}

// A Windows metafile as a file holds one: its placeable header (a box of 100 x 100
// units, 96 of them an inch) before the metafile's own.
std::vector<std::uint8_t> Placeable(const std::vector<std::uint8_t>& metafile) {
  std::vector<std::uint8_t> out;
  Put32(out, 0x9AC6CDD7);
  for (unsigned word : {0u, 0u, 0u, 100u, 100u, 96u, 0u, 0u}) Put16(out, word);
  unsigned checksum = 0;
  for (std::size_t at = 0; at < out.size(); at += 2) checksum ^= out[at] | out[at + 1] << 8;
  Put16(out, checksum);
  out.insert(out.end(), metafile.begin(), metafile.end());
  return out;
}

// A placeable Windows metafile is played from its bounded copy (the system's picture
// loader would play it unchecked), its box onto the pixels; one whose set of
// polygons claims 65,535 polygons of 65,535 points in 92 bytes is drawn without it,
// and says so.
TEST(DecoderServiceTest, APlaceableWindowsMetafileIsPlayedFromItsBoundedCopy) {
  std::vector<std::uint8_t> polygons;
  for (unsigned word : {1u, 9u, 0x0300u}) Put16(polygons, word);
  Put32(polygons, 35);  // words in all
  Put16(polygons, 0);
  Put32(polygons, 23);  // the largest record
  Put16(polygons, 0);
  Put32(polygons, 23);
  Put16(polygons, 0x0538);
  for (int count = 0; count < 20; ++count) Put16(polygons, 65535);
  Put32(polygons, 3);
  Put16(polygons, 0);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool leftOut;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {"a green square", Placeable(GreenSquareWindowsMetafile(false)), false, 0x00FF00},
      {"65,535 polygons claimed in 92 bytes", Placeable(polygons), true, 0xFFFFFF},
  };
  DecoderService service;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.bytes.size(), c.leftOut ? 92u : c.bytes.size());
    DecodeJob job = Job(DecodeMode::kDrawnPicture, 0, c.bytes);
    job.drawn.fit = SIZE{40, 30};
    job.drawn.clip = SIZE{400, 300};
    const DecodeResult drawn = service.Decode(std::move(job), nullptr);
    ASSERT_EQ(drawn.failure, DecodeFailure::kNone) << drawn.detail;
    EXPECT_TRUE(drawn.transparent);
    EXPECT_EQ(drawn.leftOut, c.leftOut);
    EXPECT_EQ(drawn.pictureWidth, 100);
    ASSERT_EQ(drawn.pixels.Width(), 30u);
    ASSERT_EQ(drawn.pixels.Height(), 30u);
    EXPECT_EQ(drawn.pixels.Data()[15 * 30 + 15] & 0xFFFFFF, c.colour);
  }
  EXPECT_EQ(service.DecodersFallen(), 0u);
}

TEST(DecoderServiceTest, ADocumentsPictureIsDrawnOverExactlyTheBitmapAsked) {
  DecoderService service;
  struct Case {
    const char* what;
    RtfPictureDecode::Source source;
    std::vector<std::uint8_t> bytes;
    std::uint32_t colour;  // in the bitmap's middle
  };
  const Case cases[] = {
      {"a bitmap file, enlarged", RtfPictureDecode::Source::kPictureFile, Bmp(4, 4, 255, 0, 0), 0xFF0000},
      {"an enhanced metafile", RtfPictureDecode::Source::kEnhancedMetafile, BlueSquareMetafile(), 0x0000FF},
      {"a Windows metafile", RtfPictureDecode::Source::kWindowsMetafile, GreenSquareWindowsMetafile(false), 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DecodeJob job = Job(DecodeMode::kDocumentPicture, static_cast<int>(c.source), c.bytes);
    job.drawn.fit = SIZE{30, 20};
    const DecodeResult drawn = service.Decode(std::move(job), nullptr);
    ASSERT_EQ(drawn.failure, DecodeFailure::kNone) << drawn.detail;
    EXPECT_FALSE(drawn.leftOut);
    ASSERT_EQ(drawn.pixels.Width(), 30u);
    ASSERT_EQ(drawn.pixels.Height(), 20u);
    EXPECT_EQ(drawn.pixels.Data()[10 * 30 + 15] & 0xFFFFFF, c.colour);
  }
  // The text reading past its record is left out of the play, and the picture says so.
  DecodeJob job = Job(DecodeMode::kDocumentPicture, static_cast<int>(RtfPictureDecode::Source::kWindowsMetafile),
                      GreenSquareWindowsMetafile(true));
  job.drawn.fit = SIZE{30, 20};
  const DecodeResult drawn = service.Decode(std::move(job), nullptr);
  ASSERT_EQ(drawn.failure, DecodeFailure::kNone) << drawn.detail;
  EXPECT_TRUE(drawn.leftOut);
  EXPECT_EQ(drawn.pixels.Data()[10 * 30 + 15] & 0xFFFFFF, 0x00FF00u);
}

TEST(DecoderServiceTest, AJobPastItsDeadlineOrItsMemoryEndsItsDecoderAndAFreshOneTakesTheNext) {
  DecoderService service;
  const std::vector<std::uint8_t> bmp = Bmp(40, 30, 0, 0, 0x80);
  // Queued together: the slow job ends its decoder at its deadline, the next is
  // not lost. A decoder is ready first: a start beside a busy machine takes more
  // than the slow job's deadline.
  service.Warm();
  HANDLE first = OpenDecoder(service);
  const DecodeJobId slow = service.Submit(Job(DecodeMode::kImage, kImageJpeg, JpegOfManyScans(20000), 256ull << 20, 1500));
  const DecodeJobId next = service.Submit(Job(DecodeMode::kImage, kImageBmp, bmp));
  const DecodeResult late = service.Wait(slow, nullptr);
  EXPECT_EQ(late.failure, DecodeFailure::kTooMuchWork);
  EXPECT_TRUE(late.pixels.Empty());
  EXPECT_TRUE(EndsWithin(first, 2000)) << "the decoder past its deadline still runs";
  const DecodeResult after = service.Wait(next, nullptr);
  EXPECT_EQ(after.failure, DecodeFailure::kNone);
  if (first != nullptr) ::CloseHandle(first);

  // A decoder that holds more than a job may, before it starts or while it works, is
  // ended: a job bound to 4 KB, and a BMP of 37 MB that the decoder reads and copies
  // whole, which the header says fits in 80 MB.
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint64_t memory;
  };
  const Case cases[] = {{"before it starts", bmp, 4096}, {"while it works", Bmp(4096, 3000, 0, 0, 0x80), 80ull << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE decoder = OpenDecoder(service);
    DecodeJob job = Job(DecodeMode::kImage, kImageBmp, c.bytes, c.memory);
    job.limits.mostPixelBytes = 1ull << 20;
    const DecodeResult large = service.Decode(std::move(job), nullptr);
    EXPECT_EQ(large.failure, DecodeFailure::kTooLarge);
    EXPECT_TRUE(large.pixels.Empty());
    std::printf("the decoder held %llu KB at the last look\n", static_cast<unsigned long long>(large.mostPrivateBytes >> 10));
    EXPECT_TRUE(EndsWithin(decoder, 2000)) << "the decoder past its memory still runs";
    if (decoder != nullptr) ::CloseHandle(decoder);
  }
}

// The decoders of this process alive now, by their program's name.
std::vector<DWORD> DecodersOfThisProcess(const wchar_t* name) {
  std::vector<DWORD> ids;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (_wcsicmp(entry.szExeFile, name) == 0 && entry.th32ParentProcessID == ::GetCurrentProcessId())
      ids.push_back(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return ids;
}

// Ends the decoder at work once the service has started `count` jobs, from outside,
// as the system's task list ends a process.
void EndTheWorkingDecoder(const DecoderService& service, std::uint64_t count) {
  while (service.JobsStarted() < count) ::Sleep(1);
  HANDLE decoder = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, service.DecoderProcessId());
  ASSERT_NE(decoder, nullptr);
  ::TerminateProcess(decoder, 1);
  ::WaitForSingleObject(decoder, 5000);
  ::CloseHandle(decoder);
}

// A decoder ended from outside in the middle of a job says nothing of the picture,
// however often: the job goes to another decoder and the picture is shown.
TEST(DecoderServiceTest, DecodersEndedFromOutsideUnderAJobSayNothingOfThePicture) {
  DecoderService service;
  const std::vector<std::uint8_t> slow = JpegOfManyScans(2000);
  const DecodeJobId once = service.Submit(Job(DecodeMode::kImage, kImageJpeg, slow, 256ull << 20, 60000));
  EndTheWorkingDecoder(service, 1);
  EndTheWorkingDecoder(service, 2);
  const DecodeResult shown = service.Wait(once, nullptr);
  EXPECT_EQ(shown.failure, DecodeFailure::kNone) << shown.detail;
  EXPECT_EQ(shown.pixels.Width(), 4096u);
  EXPECT_EQ(service.JobsStarted(), 3u);
  EXPECT_EQ(service.DecodersFallen(), 2u);
}

// Decoders ended under a job again and again, for longer than a job waits out, fail
// it for want of a decoder, which says nothing of the picture.
TEST(DecoderServiceTest, DecodersEndedUnderAJobAgainAndAgainFailItForWantOfADecoder) {
  DecoderService service;
  const DecodeJobId id =
      service.Submit(Job(DecodeMode::kImage, kImageJpeg, JpegOfManyScans(2000), 256ull << 20, 60000));
  std::atomic<bool> answered{false};
  std::thread ender([&] {
    for (std::uint64_t started = 1; !answered && started < 100; ++started) {
      while (!answered && service.JobsStarted() < started) ::Sleep(1);
      if (answered) break;
      if (HANDLE decoder = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, service.DecoderProcessId())) {
        ::TerminateProcess(decoder, 1);
        ::WaitForSingleObject(decoder, 5000);
        ::CloseHandle(decoder);
      }
    }
  });
  const ULONGLONG since = ::GetTickCount64();
  const DecodeResult failed = service.Wait(id, nullptr);
  answered = true;
  ender.join();
  EXPECT_EQ(failed.failure, DecodeFailure::kNoDecoderRunning) << failed.detail;
  EXPECT_TRUE(failed.noDecoder);
  EXPECT_EQ(failed.detail, "its decoders were ended from outside again and again");
  EXPECT_GE(service.DecodersFallen(), DecoderService::kMostStartsEnded);
  EXPECT_GE(::GetTickCount64() - since, DecoderService::kLongestWaitForStartsEnding);
}

// The decoder beside this test that falls over pictures marked for it (FallingDecoderMain.cpp).
std::wstring FallingDecoderPath() {
  std::wstring path = PictureDecoderPath();
  return path.substr(0, path.size() - std::wstring(L"PelmoPictureDecoder.exe").size()) + L"FallingPictureDecoder.exe";
}

// The decoder beside this test that ends as it starts while a file is there (GatedDecoderMain.cpp).
std::wstring GatedDecoderPath() {
  std::wstring path = PictureDecoderPath();
  return path.substr(0, path.size() - std::wstring(L"PelmoPictureDecoder.exe").size()) + L"GatedPictureDecoder.exe";
}

// Decoders lost to one job in every way, each kind fewer times than gives a job up
// on its own: three rounds in which the job's decoder is ended under it once it has
// worked 3.6 s, with the one kept ready beside it, and (in the first two) the
// start made for it ends before it is ready. They fail it for want of a decoder:
// each one lost counts, and the job going again after one ended under it does not
// start the count anew.
TEST(DecoderServiceTest, DecodersLostInEveryWayAreCountedTogetherAndFailTheJobForWantOfADecoder) {
  wchar_t folder[MAX_PATH] = {};
  ASSERT_NE(::GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring gate = std::wstring(folder) + L"pelmo-decoder-gate-" + std::to_wstring(::GetCurrentProcessId());
  ::DeleteFileW(gate.c_str());
  ASSERT_TRUE(::SetEnvironmentVariableW(L"PELMO_DECODER_GATE", gate.c_str()));
  DecoderService service(GatedDecoderPath());
  const ULONGLONG since = ::GetTickCount64();
  // Seconds of work for its decoder, at every try.
  const DecodeJobId id =
      service.Submit(Job(DecodeMode::kImage, kImageJpeg, JpegOfManyScans(20000), 256ull << 20, 60000));
  const auto gateTaken = [&] { return ::GetFileAttributesW(gate.c_str()) == INVALID_FILE_ATTRIBUTES; };
  // The job may be given up before the last round where a start is slow.
  std::optional<DecodeResult> ended;
  const auto waitFor = [&](const std::function<bool()>& done) {
    for (int tries = 0; tries < 6000 && !done(); ++tries) {
      if ((ended = service.Take(id))) return;
      ::Sleep(10);
    }
  };
  for (std::uint64_t round = 1; round <= 3 && !ended; ++round) {
    SCOPED_TRACE(round);
    waitFor([&] { return service.JobsStarted() >= round; });
    if (ended) break;
    ASSERT_GE(service.JobsStarted(), round) << "the job did not go to a decoder";
    ::Sleep(3600);
    if (round < 3) {
      HANDLE made = ::CreateFileW(gate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      ASSERT_NE(made, INVALID_HANDLE_VALUE);
      ::CloseHandle(made);
    }
    // The one kept ready (or starting) first, then the one at work: the job waits for a start.
    const DWORD working = service.DecoderProcessId();
    for (DWORD other : DecodersOfThisProcess(L"GatedPictureDecoder.exe"))
      if (HANDLE decoder = other != working ? ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, other) : nullptr) {
        ::TerminateProcess(decoder, 1);
        ::WaitForSingleObject(decoder, 5000);
        ::CloseHandle(decoder);
      }
    EndTheWorkingDecoder(service, round);
    if (round < 3) {
      waitFor(gateTaken);
      if (ended) break;
      ASSERT_TRUE(gateTaken()) << "no decoder was started for the job";
    }
  }
  const DecodeResult failed = ended ? std::move(*ended) : service.Wait(id, nullptr, nullptr, 90000);
  const ULONGLONG waited = ::GetTickCount64() - since;
  ::DeleteFileW(gate.c_str());
  ::SetEnvironmentVariableW(L"PELMO_DECODER_GATE", nullptr);
  std::printf("%llu decoders started, %llu jobs handed, %llu ms waited\n",
              static_cast<unsigned long long>(service.DecodersStarted()),
              static_cast<unsigned long long>(service.JobsStarted()), waited);
  ASSERT_FALSE(failed.stopped) << "no result after " << waited << " ms";
  EXPECT_EQ(failed.failure, DecodeFailure::kNoDecoderRunning) << failed.detail;
  EXPECT_TRUE(failed.noDecoder);
  EXPECT_FALSE(failed.decoderFell);
  EXPECT_EQ(failed.detail, "its decoders ended again and again before it was decoded");
}

// A picture over which its decoder falls by itself (a fault nothing in it handles,
// an abort) is damaged only once it makes a decoder started for it alone fall too.
TEST(DecoderServiceTest, APictureIsDamagedOnlyWhenADecoderStartedForItAloneFallsOverItToo) {
  DecoderService service(FallingDecoderPath());
  struct Case {
    const char* what;
    const char* mark;
  };
  const Case cases[] = {{"a write through a null pointer", "FALL"}, {"an abort", "ABRT"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t fallen = service.DecodersFallen();
    std::vector<std::uint8_t> bytes(c.mark, c.mark + 4);
    bytes.resize(64);
    const DecodeResult failed = service.Decode(Job(DecodeMode::kImage, kImageBmp, bytes), nullptr);
    EXPECT_EQ(failed.failure, DecodeFailure::kEndedDecoders) << failed.detail;
    EXPECT_EQ(failed.detail, "it made its decoder fail, and then one started for it alone");
    EXPECT_TRUE(failed.decoderFell);
    EXPECT_FALSE(failed.noDecoder);
    EXPECT_EQ(service.DecodersFallen() - fallen, 2u);
  }
  // The decoder goes on with valid pictures.
  EXPECT_EQ(service.Decode(Job(DecodeMode::kImage, kImageBmp, Bmp(4, 4, 0, 0, 0)), nullptr).failure,
            DecodeFailure::kNone);
}

// A decoder that falls over every picture (the test build's decoder, told so by
// the environment it inherits) calls no picture damaged: the fresh decoder given a
// sound picture falls too, and the job fails for want of a decoder.
TEST(DecoderServiceTest, ADecoderThatFallsOverEveryPictureCallsNoPictureDamaged) {
  ASSERT_TRUE(::SetEnvironmentVariableW(L"PELMO_DECODER_FALLS_ALWAYS", L"1"));
  DecoderService service;
  const DecodeResult failed = service.Decode(Job(DecodeMode::kImage, kImageBmp, Bmp(4, 4, 0, 0, 0)), nullptr);
  ::SetEnvironmentVariableW(L"PELMO_DECODER_FALLS_ALWAYS", nullptr);
  EXPECT_EQ(failed.failure, DecodeFailure::kNoDecoderRunning) << failed.detail;
  EXPECT_TRUE(failed.noDecoder);
  EXPECT_EQ(failed.detail, "its decoders fail on every picture, a sound one too");
  EXPECT_EQ(service.DecodersFallen(), 3u);
}

// A decoder that falls over a valid picture for what an earlier picture left in it
// says nothing of the picture: the one started for it alone shows it, also where
// every decoder kept has decoded a picture before.
TEST(DecoderServiceTest, AFallOfADecoderThatDecodedBeforeIsNoVerdictOnThePicture) {
  DecoderService service(FallingDecoderPath());
  service.Warm();
  for (int tries = 0; tries < 6000 && service.DecodersStarted() < DecoderService::kDecoders; ++tries) ::Sleep(10);
  ASSERT_EQ(service.DecodersStarted(), DecoderService::kDecoders);
  // Each decoder kept decodes a picture: they take the jobs in turn.
  for (std::size_t i = 0; i < DecoderService::kDecoders; ++i)
    ASSERT_EQ(service.Decode(Job(DecodeMode::kImage, kImageBmp, Bmp(4, 4, 0, 0, 0)), nullptr).failure,
              DecodeFailure::kNone);
  std::vector<std::uint8_t> late{'L', 'A', 'T', 'E'};
  const std::vector<std::uint8_t> bmp = Bmp(40, 30, 0x20, 0xC0, 0x40);
  late.insert(late.end(), bmp.begin(), bmp.end());
  const DecodeResult shown = service.Decode(Job(DecodeMode::kImage, kImageBmp, late), nullptr);
  ASSERT_EQ(shown.failure, DecodeFailure::kNone) << shown.detail;
  EXPECT_EQ(shown.pixels.Width(), 40u);
  EXPECT_EQ(shown.pixels.Data()[15 * 40 + 20] & 0xFFFFFF, 0x20C040u);
  EXPECT_EQ(service.DecodersFallen(), 1u);
}

TEST(DecoderServiceTest, ADecoderNoLongerWantedIsEndedAtOnce) {
  const std::vector<std::uint8_t> jpeg = JpegOfManyScans(20000);
  DecoderService service;
  HANDLE stop = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
  // Asked to stop before it is queued: no job at all.
  EXPECT_TRUE(service.Decode(Job(DecodeMode::kImage, kImageJpeg, jpeg), stop).stopped);
  EXPECT_EQ(service.JobsStarted(), 0u);
  ::ResetEvent(stop);

  // A job that works for seconds keeps the others queued behind it.
  DecodeJob slow = Job(DecodeMode::kImage, kImageJpeg, jpeg, 256ull << 20, 60000);
  const DecodeJobId working = service.Submit(std::move(slow));
  while (service.JobsStarted() == 0) ::Sleep(5);
  HANDLE decoder = OpenDecoder(service);
  ASSERT_NE(decoder, nullptr);
  const ULONGLONG started = ::GetTickCount64();

  // No longer wanted while queued, by each way a caller has: its stop event, its
  // flag, the job cancelled, its group cancelled. None of them starts.
  enum class How { kEvent, kFlag, kCancel, kGroup };
  for (How how : {How::kEvent, How::kFlag, How::kCancel, How::kGroup}) {
    SCOPED_TRACE(static_cast<int>(how));
    ::ResetEvent(stop);
    std::atomic<bool> flag{false};
    DecodeJob job = Job(DecodeMode::kImage, kImageBmp, Bmp(4, 4, 0, 0, 0));
    job.group = service.NewGroup();
    const DecodeGroupId group = job.group;
    const DecodeJobId id = service.Submit(std::move(job));
    if (how == How::kEvent) ::SetEvent(stop);
    if (how == How::kFlag) flag = true;
    if (how == How::kCancel) service.Cancel(id);
    if (how == How::kGroup) service.CancelGroup(group);
    EXPECT_TRUE(service.Wait(id, stop, &flag).stopped);
  }

  // No longer wanted while it works, past the moment it may go on: its decoder is
  // really ended, at once.
  const DWORD moment = DecoderService::kUnwantedMilliseconds + 500;
  const ULONGLONG ran = ::GetTickCount64() - started;
  if (ran < moment) ::Sleep(static_cast<DWORD>(moment - ran));
  service.Cancel(working);
  EXPECT_TRUE(EndsWithin(decoder, 1000)) << "the decoder of a job no longer wanted still runs";
  ::CloseHandle(decoder);
  EXPECT_EQ(service.JobsStarted(), 1u) << "a job no longer wanted was started";
  ::CloseHandle(stop);
}

// Collects the ids of the jobs whose results are posted to it, in order.
class ResultWindow {
 public:
  static constexpr UINT kMessage = WM_APP + 7;
  ResultWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DecoderServiceTestResults";
    ::RegisterClassW(&windowClass);
    window_ = ::CreateWindowW(L"DecoderServiceTestResults", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  }
  ~ResultWindow() { ::DestroyWindow(window_); }
  HWND Handle() const { return window_; }
  // Pumps until `count` results came, at most 60 s.
  std::vector<DecodeJobId> Await(std::size_t count) {
    std::vector<DecodeJobId> ids;
    const ULONGLONG start = ::GetTickCount64();
    while (ids.size() < count && ::GetTickCount64() - start < 60000) {
      MSG message;
      while (::PeekMessageW(&message, window_, 0, 0, PM_REMOVE))
        if (message.message == kMessage) ids.push_back(message.wParam);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
    return ids;
  }

 private:
  HWND window_;
};

// The clicked file's job takes the last decoder ready while a page's picture keeps
// the other at work and the user goes on browsing: another decoder is started at
// once beside them, not once they end, so that should the one the job went to not
// take it (held), its replacement is on its way already.
TEST(DecoderServiceTest, TheClickedFileTakingTheLastDecoderReadyHasAnotherStartedAtOnce) {
  DecoderService service;
  service.Warm();
  for (int tries = 0; tries < 6000 && service.DecodersStarted() < DecoderService::kDecoders; ++tries) ::Sleep(10);
  ASSERT_EQ(service.DecodersStarted(), DecoderService::kDecoders);
  // Tens of seconds of work each, far more than a decoder takes to start on a
  // loaded machine: the clicked file's job is still at work when the next starts.
  const std::vector<std::uint8_t> jpeg = JpegOfManyScans(80000);
  DecodeJob picture = Job(DecodeMode::kImage, kImageJpeg, jpeg, 256ull << 20, 600000);
  picture.priority = DecodePriority::kVisiblePicture;
  const DecodeJobId onPage = service.Submit(std::move(picture));
  for (int tries = 0; tries < 6000 && service.JobsStarted() < 1; ++tries) ::Sleep(10);
  const DecodeJobId clicked = service.Submit(Job(DecodeMode::kImage, kImageJpeg, jpeg, 256ull << 20, 600000));
  for (int tries = 0; tries < 6000 && service.JobsStarted() < 2; ++tries) ::Sleep(10);
  ASSERT_EQ(service.JobsStarted(), 2u) << "the two jobs did not both go to a decoder";
  // The user browses on (a page's pictures asked for and dropped every fifth of a
  // second), so that the program is never idle long enough for a reserve start.
  bool clickedEnded = false;
  for (int tries = 0; tries < 600 && service.DecodersStarted() <= DecoderService::kDecoders; ++tries) {
    if ((clickedEnded = service.Take(clicked).has_value())) break;
    DecodeJob more = Job(DecodeMode::kPagePicture, 0, Bmp(4, 4, 0, 0, 0));
    more.priority = DecodePriority::kVisiblePicture;
    service.Cancel(service.Submit(std::move(more)));
    ::Sleep(200);
  }
  std::printf("%llu decoders started\n", static_cast<unsigned long long>(service.DecodersStarted()));
  EXPECT_FALSE(clickedEnded) << "the clicked file's job ended before another decoder was started";
  EXPECT_GT(service.DecodersStarted(), DecoderService::kDecoders) << "no decoder was started beside the two at work";
  service.Cancel(onPage);
  service.Cancel(clicked);
}

TEST(DecoderServiceTest, TheClickedFileGoesBeforeAPagesPicturesAndAJobNoLongerWantedNeverStarts) {
  DecoderService service;
  ResultWindow results;
  const std::vector<std::uint8_t> bmp = Bmp(8, 8, 0, 0x80, 0);
  // The decoder is kept busy until the others are queued.
  const DecodeJobId busy =
      service.Submit(Job(DecodeMode::kImage, kImageJpeg, JpegOfManyScans(20000), 256ull << 20, 60000));
  while (service.JobsStarted() == 0) ::Sleep(5);
  DecodeJob picture = Job(DecodeMode::kPagePicture, 0, bmp);
  picture.priority = DecodePriority::kVisiblePicture;
  const DecodeJobId onPage = service.Submit(std::move(picture), results.Handle(), ResultWindow::kMessage);
  const DecodeJobId left = service.Submit(Job(DecodeMode::kImage, kImageBmp, bmp), results.Handle(),
                                          ResultWindow::kMessage);
  const DecodeJobId clicked = service.Submit(Job(DecodeMode::kImage, kImageBmp, bmp), results.Handle(),
                                             ResultWindow::kMessage);
  service.Cancel(left);
  service.Cancel(busy);
  const std::vector<DecodeJobId> order = results.Await(2);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], clicked);
  EXPECT_EQ(order[1], onPage);
  EXPECT_EQ(service.JobsStarted(), 3u) << "a job no longer wanted was started";
  for (DecodeJobId id : order) {
    const std::optional<DecodeResult> result = service.Take(id);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->failure, DecodeFailure::kNone);
  }
  EXPECT_FALSE(service.Take(left).has_value());
}

// Starting the decoder on a busy machine: a failure of the moment is tried again, a
// decoder that is not there is missing at once, and a stop ends the trying.
TEST(DecoderServiceTest, AStartThatFailsForAMomentIsTriedAgain) {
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
  // A decoder's program that is not there: the job says so at once, and no more:
  // nothing is known of the picture.
  DecoderService missing(L"C:\\no such folder\\PelmoPictureDecoder.exe");
  const DecodeResult result = missing.Decode(Job(DecodeMode::kImage, kImageBmp, Bmp(4, 4, 0, 0, 0)), nullptr);
  EXPECT_TRUE(result.noDecoder);
  EXPECT_EQ(result.failure, DecodeFailure::kNoDecoderRunning);
  EXPECT_EQ(result.detail, "its decoder could not be started");
}

// Decoders ended from outside before their job came, as they start or once ready,
// say nothing of the machine or of the picture: each is made anew and the picture
// is decoded. Only a decoder that ends each time it is started fails the job, saying so.
TEST(DecoderServiceTest, DecodersEndedBeforeTheirJobAreMadeAnewAndOnlyOneThatAlwaysEndsFailsIt) {
  // The decoders of this process alive now.
  const auto decoders = [] {
    std::vector<DWORD> ids;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
      if (_wcsicmp(entry.szExeFile, L"PelmoPictureDecoder.exe") == 0 &&
          entry.th32ParentProcessID == ::GetCurrentProcessId())
        ids.push_back(entry.th32ProcessID);
    ::CloseHandle(snapshot);
    return ids;
  };
  DecoderService service;
  // The first three decoders to appear are ended as soon as they are seen, with the
  // job already waiting for one.
  int ended = 0;
  std::thread ender([&] {
    const ULONGLONG until = ::GetTickCount64() + 60000;
    while (ended < 3 && ::GetTickCount64() < until) {
      for (DWORD id : decoders())
        if (HANDLE decoder = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
          if (::TerminateProcess(decoder, 1)) ++ended;
          ::WaitForSingleObject(decoder, 5000);
          ::CloseHandle(decoder);
        }
      ::Sleep(1);
    }
  });
  const DecodeResult shown = service.Decode(Job(DecodeMode::kImage, kImageBmp, Bmp(40, 30, 0x20, 0xC0, 0x40)), nullptr);
  ender.join();
  std::printf("%d decoders ended, %llu started\n", ended, static_cast<unsigned long long>(service.DecodersStarted()));
  EXPECT_EQ(ended, 3);
  EXPECT_EQ(shown.failure, DecodeFailure::kNone) << shown.detail;
  EXPECT_EQ(shown.pixels.Width(), 40u);

  // A program that ends at once in place of the decoder: the job fails, and says why.
  DecoderService ending(L"C:\\windows\\system32\\hostname.exe");
  const DecodeResult failed = ending.Decode(Job(DecodeMode::kImage, kImageBmp, Bmp(4, 4, 0, 0, 0)), nullptr);
  EXPECT_EQ(failed.failure, DecodeFailure::kNoDecoderRunning);
  EXPECT_EQ(failed.detail, "its decoder ended each time it was started");
}

}  // namespace
}  // namespace preview

