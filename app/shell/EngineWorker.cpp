#include "EngineWorker.h"

#include <windows.h>

#include "WorkerFailure.h"

namespace {

// Names the worker for debuggers where the system can (SetThreadDescription is
// missing on older systems).
void NameThisThread(const char* name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
  auto set = kernel != nullptr ? reinterpret_cast<SetDescription>(
                                     reinterpret_cast<void*>(::GetProcAddress(kernel, "SetThreadDescription")))
                               : nullptr;
  if (set == nullptr) return;
  wchar_t wide[64] = {};
  for (int i = 0; i < 63 && name[i] != '\0'; ++i) wide[i] = static_cast<unsigned char>(name[i]);
  set(::GetCurrentThread(), wide);
}

}  // namespace

EngineWorker::~EngineWorker() { Join(); }

bool EngineWorker::Start(const char* name, std::function<void()> body, Ended ended) {
  if (!done_) return false;
  Join();
  done_ = false;
  thread_ = std::thread([this, name = std::string(name), body = std::move(body), ended = std::move(ended)] {
    NameThisThread(name.c_str());
    std::u16string failure;
    try {
      body();
    } catch (...) {
      // A worker's failure ends the worker, never the program; its end is told why.
      failure = engine::CurrentFailureText();
    }
    try {
      ended(failure);
    } catch (...) {
      // The end itself failed: the worker still ends, so that the program can go on.
    }
    done_ = true;
  });
  return true;
}

void EngineWorker::Join() {
  if (thread_.joinable()) thread_.join();
}
