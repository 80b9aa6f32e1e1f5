/*
 * Sends synthetic mouse and keyboard input and pumps the calling thread's messages so that its
 * windows react. Each gesture is built as a list of INPUT records and handed to SendInput in one
 * call, which keeps other input from falling between its events. Sending does not dispatch
 * anything: windows of this thread see the input only once a pump or a tracking loop runs.
 */
#include "InputDriving.h"

#include "window/CWinThread.h"

void PumpMessages()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = ::GetTickCount();
    while (!condition())
    {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms. The condition is tested first, so one that already holds succeeds even with
        // a timeout of 0.
        if (::GetTickCount() - start > timeoutMs)
            return false;
        PumpMessages();
        ::Sleep(10);
    }
    return true;
}

void PumpFor(DWORD ms)
{
    // A condition that never holds makes PumpUntil run out its time; its FALSE result means
    // nothing here.
    PumpUntil([] { return false; }, ms);
}

void PumpThroughFramesFor(DWORD ms)
{
    const DWORD start = ::GetTickCount();
    while (::GetTickCount() - start <= ms)
    {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            // A message taken by the filters is finished, and dispatching it as well would handle
            // it twice.
            if (AfxPreTranslateMessage(&msg))
                continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::Sleep(10);
    }
}

INPUT MouseInput(DWORD dwFlags, POINT ptScreen)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = dwFlags;
    if ((dwFlags & MOUSEEVENTF_ABSOLUTE) != 0)
    {
        // Absolute positions run from 0 to 65535 across the primary screen. On one 1920 wide, x =
        // 1919 gives 65535 and x = 960 gives 32784.
        input.mi.dx = static_cast<LONG>(ptScreen.x * 65535 / (::GetSystemMetrics(SM_CXSCREEN) - 1));
        input.mi.dy = static_cast<LONG>(ptScreen.y * 65535 / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    }
    return input;
}

void SendInputs(std::vector<INPUT> inputs)
{
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void SendMouseAt(POINT ptScreen, std::initializer_list<DWORD> buttons)
{
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, ptScreen)};
    for (DWORD dwButton : buttons)
        inputs.push_back(MouseInput(dwButton));
    SendInputs(inputs);
}

void SendClick(POINT ptScreen)
{
    SendMouseAt(ptScreen, {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

void SendRightClick(POINT ptScreen)
{
    SendMouseAt(ptScreen, {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP});
}

namespace
{

void AppendMovesTo(std::vector<INPUT>& inputs, POINT from, POINT to, int nSteps)
{
    // Multiplying before dividing keeps the steps even and the last one exactly on the end: from
    // 10 to 20 in 4 steps gives 12, 15, 17, 20.
    for (int i = 1; i <= nSteps; ++i)
        inputs.push_back(MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                                    POINT{from.x + (to.x - from.x) * i / nSteps, from.y + (to.y - from.y) * i / nSteps}));
}

std::vector<INPUT> PressAndMoveInputs(POINT from, POINT to, int nSteps)
{
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, from),
                              MouseInput(MOUSEEVENTF_LEFTDOWN)};
    AppendMovesTo(inputs, from, to, nSteps);
    return inputs;
}

}  // namespace

void SendMovesTo(POINT from, POINT to, int nSteps)
{
    std::vector<INPUT> inputs;
    AppendMovesTo(inputs, from, to, nSteps);
    SendInputs(inputs);
}

void SendPressAndMove(POINT from, POINT to, int nSteps)
{
    SendInputs(PressAndMoveInputs(from, to, nSteps));
}

void SendDrag(POINT from, POINT to, int nSteps)
{
    std::vector<INPUT> inputs = PressAndMoveInputs(from, to, nSteps);
    inputs.push_back(MouseInput(MOUSEEVENTF_LEFTUP));
    SendInputs(inputs);
}

void SendKeyPress(WORD nKey)
{
    SendKeyChord({nKey});
}

void SendKeyChord(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD nKey : keys)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = nKey;
        inputs.push_back(input);
    }
    // Starts one past the last key and steps back before reading, so Ctrl and C go down in that
    // order, then C comes up before Ctrl.
    for (auto it = keys.end(); it != keys.begin();)
    {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = *--it;
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInputs(inputs);
}

void PressKey(WORD nKey)
{
    SendKeyPress(nKey);
    PumpFor(100);
}

void PressWithModifier(WORD nModifier, WORD nKey)
{
    SendKeyChord({nModifier, nKey});
    // PumpFor would dispatch the keys without AfxPreTranslateMessage, and accelerators handled
    // there would not fire.
    PumpThroughFramesFor(300);
}

void ClickAt(POINT ptScreen)
{
    SendClick(ptScreen);
    PumpFor(200);
}

void DragWithMouse(POINT from, POINT to, int nSteps)
{
    SendDrag(from, to, nSteps);
    PumpFor(500);
}
