// The engine's worker ends one way however its body ends: its end runs on the
// worker, told what went wrong, before the worker counts as ended. A save that
// throws therefore still sends the save dialog its end notice, so that the
// dialog can tell the user and close.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "EngineWorker.h"
#include "FoundFileSearchWorker.h"

namespace {

// Waits, bounded, for the worker to have ended.
bool EndedWithin(const EngineWorker& worker, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (worker.Running()) {
    if (std::chrono::steady_clock::now() > until) return false;
    ::Sleep(5);
  }
  return true;
}

TEST(EngineWorkerTest, EveryBodyEndsWithItsEndToldWhatStoppedIt) {
  const struct {
    const char* what;
    void (*body)();
    std::u16string told;
  } cases[] = {
      {"returns", [] {}, u""},
      {"throws", [] { throw std::runtime_error("the target went away"); }, u"an unexpected error (the target went away)"},
      {"runs out of memory", [] { throw std::bad_alloc(); }, u"there is not enough memory"},
      {"throws no exception", [] { throw 7; }, u"an unexpected error"},
  };
  EngineWorker worker;
  for (const auto& c : cases) {
    int ends = 0;
    std::u16string told = u"(not told)";
    DWORD endThread = 0;
    bool runningAtEnd = false;
    ASSERT_TRUE(worker.Start("test", c.body, [&](const std::u16string& failure) {
      ++ends;
      told = failure;
      endThread = ::GetCurrentThreadId();
      runningAtEnd = worker.Running();
    })) << c.what;
    ASSERT_TRUE(EndedWithin(worker, std::chrono::seconds(10))) << c.what;
    worker.Join();
    EXPECT_EQ(ends, 1) << c.what;
    EXPECT_EQ(told, c.told) << c.what;
    EXPECT_NE(endThread, ::GetCurrentThreadId()) << c.what << ": the end runs on the worker";
    EXPECT_TRUE(runningAtEnd) << c.what << ": the worker counted as ended before its end ran";
  }
}

TEST(EngineWorkerTest, OneWorkerAtATime) {
  EngineWorker worker;
  HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_TRUE(worker.Start("first", [release] { ::WaitForSingleObject(release, 10000); }, [](const std::u16string&) {}));
  EXPECT_FALSE(worker.Start("second", [] {}, [](const std::u16string&) {}));
  ::SetEvent(release);
  ASSERT_TRUE(EndedWithin(worker, std::chrono::seconds(10)));
  EXPECT_TRUE(worker.Start("third", [] {}, [](const std::u16string&) {}));
  ASSERT_TRUE(EndedWithin(worker, std::chrono::seconds(10)));
  ::CloseHandle(release);
}

// Takes what the search finds until it has ended (bounded); false when it never does.
bool SearchEnded(FoundFileSearchWorker& search, std::vector<uint32_t>& taken, std::u16string& failure) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const std::vector<uint32_t> found = search.TakeFound();
    taken.insert(taken.end(), found.begin(), found.end());
    if (search.Ended(failure)) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    ::Sleep(5);
  }
}

// The Find Files search runs on the engine's kind of worker: a search that throws
// ends with what it found before, and its end says why; the next search runs.
TEST(FoundFileSearchWorkerTest, ASearchThatThrowsEndsWithItsFindsAndSaysWhy) {
  FoundFileSearchWorker search;
  ASSERT_TRUE(search.Start([](const std::function<void(uint32_t)>& found) {
    found(3);
    found(7);
    throw std::bad_alloc();
  }));
  std::vector<uint32_t> taken;
  std::u16string failure = u"(not told)";
  ASSERT_TRUE(SearchEnded(search, taken, failure)) << "the search never ended";
  search.Join();
  EXPECT_EQ(taken, (std::vector<uint32_t>{3, 7}));
  EXPECT_EQ(failure, u"there is not enough memory");

  ASSERT_TRUE(search.Start([](const std::function<void(uint32_t)>& found) { found(1); }));
  taken.clear();
  failure = u"(not told)";
  ASSERT_TRUE(SearchEnded(search, taken, failure)) << "the next search never ended";
  search.Join();
  EXPECT_EQ(taken, (std::vector<uint32_t>{1}));
  EXPECT_EQ(failure, u"");
}

}  // namespace
