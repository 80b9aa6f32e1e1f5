#include "GalleryInput.h"

#include "CDockingGalleryFrame.h"

void PumpGalleryFor(CDockingGalleryFrame* gallery, DWORD ms)
{
    const DWORD end = ::GetTickCount() + ms;
    do
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        if (gallery)
            gallery->RunIdleLayout();
        ::Sleep(5);
    } while (static_cast<LONG>(::GetTickCount() - end) < 0);
}

void SendMouse(DWORD flags, POINT pt)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    if (flags & MOUSEEVENTF_MOVE)
    {
        input.mi.dx = (pt.x * 65535 + ::GetSystemMetrics(SM_CXSCREEN) / 2) / (::GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = (pt.y * 65535 + ::GetSystemMetrics(SM_CYSCREEN) / 2) / (::GetSystemMetrics(SM_CYSCREEN) - 1);
        flags |= MOUSEEVENTF_ABSOLUTE;
    }
    input.mi.dwFlags = flags;
    ::SendInput(1, &input, sizeof(input));
}

namespace {

std::function<void()> g_onTimer;

}  // namespace

void CALLBACK StopTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (auto action = std::move(g_onTimer))
    {
        g_onTimer = nullptr;
        action();
    }
}

void RunOnWindowThread(std::function<void()> action)
{
    g_onTimer = std::move(action);
    // The window thread runs it once it has taken the input sent before (a timer
    // comes after input); on a busy machine that may take seconds.
    for (int i = 0; i < 2000 && g_onTimer; ++i)
        ::Sleep(10);
}

POINT PlaceOfStop(const Stop& stop)
{
    // A guide shows a moment after the pointer reaches its target, later on a
    // busy machine.
    POINT to{-1, -1};
    for (int tries = 0; tries < 100 && to.x == -1 && to.y == -1; ++tries)
    {
        if (tries > 0)
            ::Sleep(50);
        RunOnWindowThread([&] { to = stop.where(); });
    }
    return to;
}
