#include "CViewerWork.h"

#include "ProcessMemory.h"

#include <atomic>
#include <string>
#include <system_error>
#include <thread>

namespace {

std::atomic<WPARAM> g_nextNumber{1};

// Names the thread for debuggers where the system can (SetThreadDescription is
// missing on older systems).
void NameThisThread(const std::string& name)
{
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    const FARPROC found = hKernel != nullptr ? ::GetProcAddress(hKernel, "SetThreadDescription") : nullptr;
    if (found != nullptr)
        reinterpret_cast<SetDescription>(reinterpret_cast<void*>(found))(
            ::GetCurrentThread(), std::wstring(name.begin(), name.end()).c_str());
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
    // Whatever the work holds goes with it before the window hears of its end. A
    // window left by then is gone or no longer waits: the message finds no work of
    // that number and changes nothing.
    const auto end = [window, number](Shared& shared) {
        shared.ended = true;
        ::PostMessageW(window, kEndedMessage, number, 0);
    };
    try
    {
        std::thread([pShared, end, work = std::move(work), threadName = std::string(name)]() mutable {
            NameThisThread(threadName);
            try
            {
                work(pShared->gate);
            }
            catch (...)
            {
                // Out of memory while reading: the viewer finds nothing read.
            }
            work = nullptr;
            end(*pShared);
        }).detach();
    }
    catch (const std::system_error&)
    {
        end(*pShared);
    }
}

void CViewerWork::Abandon()
{
    if (m_pShared != nullptr)
        m_pShared->gate.Stop();
    m_pShared.reset();
}
