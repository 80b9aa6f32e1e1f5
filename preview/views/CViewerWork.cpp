#include "CViewerWork.h"

#include "ProcessMemory.h"
#include "ViewerWindows.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

std::atomic<WPARAM> g_nextNumber{1};

// Names the thread for debuggers where the system can (SetThreadDescription is
// missing on older systems).
void NameThisThread(const std::string& name)
{
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    auto set = hKernel != nullptr ? ProcAddress<SetDescription>(hKernel, "SetThreadDescription") : nullptr;
    if (set != nullptr)
        set(::GetCurrentThread(), std::wstring(name.begin(), name.end()).c_str());
}

}  // namespace

void CViewerWork::Start(HWND window, const char* name, std::chrono::milliseconds allowed, uint64_t memoryMost,
                        std::function<void(preview::WorkGate&)> work)
{
    Abandon();
    auto pShared = std::make_shared<Shared>(allowed);
    const uint64_t start = preview::ProcessPrivateBytes();
    if (start != 0)
        pShared->gate.WatchMemory(preview::ProcessPrivateBytes, start + memoryMost);
    m_pShared = pShared;
    m_number = g_nextNumber.fetch_add(1);
    const WPARAM number = m_number;
    std::thread([pShared, window, number, work = std::move(work), threadName = std::string(name)]() mutable {
        NameThisThread(threadName);
        try
        {
            work(pShared->gate);
        }
        catch (...)
        {
            // Out of memory while reading: the viewer finds nothing read.
        }
        // Whatever it holds goes with the work before the window hears of its end.
        work = nullptr;
        pShared->ended = true;
        // A window left by then is gone or no longer waits: the message finds no
        // work of that number and changes nothing.
        ::PostMessageW(window, kEndedMessage, number, 0);
    }).detach();
}

void CViewerWork::Abandon()
{
    if (m_pShared != nullptr)
        m_pShared->gate.Stop();
    m_pShared.reset();
}
