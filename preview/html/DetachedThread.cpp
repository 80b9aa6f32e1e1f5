/*
 * Starts a thread that owns its work and reports whether it could be started. Windows takes a
 * plain pointer, so there the function is moved to the heap and passes from the starter to
 * RunWork; elsewhere std::thread carries it.
 */
#include "DetachedThread.h"

#include <memory>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#else
#include <system_error>
#include <thread>
#endif

namespace preview {

#ifdef _WIN32

namespace {

unsigned __stdcall RunWork(void* parameter) {
  // Owned from the first line, so the work is freed when the thread's function returns.
  const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
  (*work)();
  return 0;
}

}  // namespace

bool StartDetachedThread(std::function<void()> work) {
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  const uintptr_t thread = ::_beginthreadex(nullptr, 0, RunWork, owned.get(), 0, nullptr);
  if (thread == 0) return false;
  // Given up only after a successful start; on failure `owned` still frees the work.
  owned.release();  // the thread's now
  ::CloseHandle(reinterpret_cast<HANDLE>(thread));
  return true;
}

#else

bool StartDetachedThread(std::function<void()> work) {
  try {
    std::thread(std::move(work)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

#endif

}  // namespace preview
