// Decoders held by a stop signal (as a debugger or the machine holds a process:
// alive, doing nothing) as soon as they are made, while they start, while they are
// kept ready and while they work, for a few seconds as a page's pictures go to
// them: the picture clicked after is decoded by a decoder made anew, within its
// deadline, and no call the window makes waits for them.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "DecoderService.h"
#include "ImageFormat.h"

namespace preview {
namespace {

std::vector<std::uint8_t> GreyBmp(unsigned width, unsigned height) {
  const unsigned row = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> out(54 + std::size_t{row} * height, 0x80);
  const auto put = [&](std::size_t at, unsigned value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put(2, static_cast<unsigned>(out.size()), 4);
  put(6, 0, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, width, 4);
  put(22, height, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  for (std::size_t at = 30; at < 54; ++at) out[at] = 0;
  return out;
}

DecodeJob PictureJob(DecodePriority priority) {
  DecodeJob job;
  job.mode = DecodeMode::kImage;
  job.imageType = kImageBmp;
  job.bytes = GreyBmp(64, 48);
  job.limits.mostPixelBytes = 16ull << 20;
  job.limits.mostMemoryBytes = 256ull << 20;
  job.limits.milliseconds = 10000;  // an image view's
  job.priority = priority;
  return job;
}

// Runs a script of the machine's shell (Wine runs it as the machine's own program);
// false when it could not be started.
bool RunShell(const std::string& text, const std::string& stem) {
  const std::string script = "/tmp/" + stem + ".sh";
  {
    std::ofstream out("Z:" + script, std::ios::binary);
    out << text;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  std::wstring line = L"/bin/sh " + std::wstring(script.begin(), script.end());
  if (!::CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
    return false;
  if (info.hProcess != nullptr) ::CloseHandle(info.hProcess);
  if (info.hThread != nullptr) ::CloseHandle(info.hThread);
  return true;
}

// Holds every decoder this test starts (its command line names this process, and
// its Wine prefix is this one's) as soon as it is there, for `seconds`, as a stop
// signal holds it; then writes the ids held on the machine to `done`.
bool HoldDecodersFor(int seconds, const std::string& stem, const std::string& done) {
  wchar_t prefix[1024] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"WINEPREFIX", prefix, 1024);
  const std::string ownPrefix = length > 0 && length < 1024 ? std::string(prefix, prefix + length) : "";
  const std::string text =
      "end=$(( $(date +%s) + " + std::to_string(seconds) + " ))\n"
      "held=''\n"
      "while [ $(date +%s) -lt $end ]; do\n"
      "  for id in $(pgrep -f 'PelmoPictureDecoder.exe --serve " + std::to_string(::GetCurrentProcessId()) +
      "'); do\n"
      "    case \" $held \" in *\" $id \"*) continue ;; esac\n"
      "    case \"$(tr '\\0' ' ' < /proc/$id/cmdline 2>/dev/null) \" in\n"
      "      *'PelmoPictureDecoder.exe --serve " + std::to_string(::GetCurrentProcessId()) + " '*) ;;\n"
      "      *) continue ;;\n"
      "    esac\n"
      "    if [ -n '" + ownPrefix + "' ] && ! tr '\\0' '\\n' < /proc/$id/environ 2>/dev/null | "
      "grep -qx 'WINEPREFIX=" + ownPrefix + "'; then continue; fi\n"
      "    kill -STOP $id && held=\"$held $id\"\n"
      "  done\n"
      "done\n"
      "echo $held > " + done + ".part && mv " + done + ".part " + done + "\n";
  return RunShell(text, stem);
}

void EndHeld(const std::vector<std::string>& held, const std::string& stem) {
  std::string text;
  for (const std::string& id : held) text += "kill -KILL " + id + "\n";
  RunShell(text, stem + "-end");
}

double ThreadSeconds() {
  FILETIME created{}, exited{}, kernel{}, user{};
  ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto seconds = [](const FILETIME& time) {
    return static_cast<double>(static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

TEST(HeldDecoderTest, DecodersHeldAsTheyAreMadeHoldUpNeitherTheWindowNorThePictureClickedAfter) {
  const std::string stem = "pelmo-held-" + std::to_string(::GetCurrentProcessId());
  const std::string done = "/tmp/" + stem + ".done";
  const std::wstring doneWindows = L"Z:" + std::wstring(done.begin(), done.end());
  ::DeleteFileW(doneWindows.c_str());
  ASSERT_TRUE(HoldDecodersFor(3, stem, done)) << "the machine's shell could not be started";

  DecoderService service;
  const HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  constexpr UINT kDecoded = WM_APP + 1;
  // The window's calls (a page's pictures submitted, then dropped as it is left)
  // while every decoder made is held: each returns at once, by this thread's time.
  service.Warm();
  double longestCall = 0;
  const auto call = [&](const auto& step) {
    const double before = ThreadSeconds();
    const ULONGLONG clock = ::GetTickCount64();
    step();
    longestCall = std::max(longestCall, std::max(ThreadSeconds() - before, (::GetTickCount64() - clock) / 1000.0));
  };
  const DecodeGroupId page = service.NewGroup();
  std::vector<DecodeJobId> pictures;
  for (int i = 0; i < 30; ++i) {
    DecodeJob job = PictureJob(DecodePriority::kVisiblePicture);
    job.group = page;
    call([&] { pictures.push_back(service.Submit(std::move(job), window, kDecoded)); });
    for (DecodeJobId id : pictures) call([&] { service.Take(id); });
    ::Sleep(100);
  }
  ASSERT_TRUE([&] {
    for (int tries = 0; tries < 6000; ++tries, ::Sleep(10))
      if (::GetFileAttributesW(doneWindows.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    return false;
  }()) << "the decoders were not held";
  std::vector<std::string> held;
  {
    std::ifstream in("Z:" + done);
    for (std::string id; in >> id;) held.push_back(id);
  }
  ::DeleteFileW(doneWindows.c_str());
  call([&] { service.CancelGroup(page); });

  // The picture clicked now.
  const ULONGLONG clicked = ::GetTickCount64();
  DecodeJobId photo = 0;
  call([&] { photo = service.Submit(PictureJob(DecodePriority::kClickedFile), window, kDecoded); });
  std::optional<DecodeResult> result;
  while (!result && ::GetTickCount64() - clicked < 30000) {
    MSG message;
    while (::PeekMessageW(&message, window, 0, 0, PM_REMOVE))
      if (message.message == kDecoded && message.wParam == photo) call([&] { result = service.Take(photo); });
    ::Sleep(5);
  }
  const ULONGLONG shown = ::GetTickCount64() - clicked;
  EndHeld(held, stem);
  std::printf("%zu decoders held; the picture clicked after decoded in %llu ms; %llu decoders started; the "
              "longest call of the window %.3f s\n",
              held.size(), static_cast<unsigned long long>(shown),
              static_cast<unsigned long long>(service.DecodersStarted()), longestCall);
  EXPECT_FALSE(held.empty()) << "no decoder was held";
  ASSERT_TRUE(result.has_value()) << "no result came for the picture clicked";
  EXPECT_EQ(result->failure, DecodeFailure::kNone) << result->detail;
  EXPECT_EQ(result->pixels.Width(), 64u);
  // A decoder made anew takes from a tenth of a second to a second or two beside a
  // busy machine; one held as it starts is given a second before another is begun.
  EXPECT_LE(shown, 4000u) << "the picture clicked after the decoders were held took " << shown << " ms";
  EXPECT_LE(longestCall, 1.0) << "a call of the window's waited " << longestCall << " s";
  ::DestroyWindow(window);
}

}  // namespace
}  // namespace preview
