// Driving windows as a user would: message pumping and real input through
// SendInput, so that hooks and trackers see it. The Send* functions only send
// (for use inside a loop that pumps the input itself); the others also pump
// what the input caused.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <vector>

void PumpMessages();
// FALSE when the condition did not come true within the time.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000);
void PumpFor(DWORD ms);
// As the application's loop pumps: each message is offered to the windows'
// PreTranslateMessage (frames, their filters and accelerators) first.
void PumpThroughFramesFor(DWORD ms);

// One mouse input; with MOUSEEVENTF_ABSOLUTE it goes to the screen point.
INPUT MouseInput(DWORD dwFlags, POINT ptScreen = {0, 0});
void SendInputs(std::vector<INPUT> inputs);
// The pointer moved to the screen point, then the buttons' events in order.
void SendMouseAt(POINT ptScreen, std::initializer_list<DWORD> buttons);
void SendClick(POINT ptScreen);
void SendRightClick(POINT ptScreen);
// The pointer moved in steps from one point to the other (the first step
// away from the start, the last on the end).
void SendMovesTo(POINT from, POINT to, int nSteps);
// The left button pressed at one point and moved in steps to another, left
// down: the caller releases it.
void SendPressAndMove(POINT from, POINT to, int nSteps);
// The left button pressed at one point, moved in steps to another and
// released, in one batch so that a tracking loop finds the whole gesture in
// its queue.
void SendDrag(POINT from, POINT to, int nSteps);
void SendKeyPress(WORD nKey);
// The keys pressed in order and released in reverse order.
void SendKeyChord(std::initializer_list<WORD> keys);

// A key pressed and released, then the messages it caused pumped.
void PressKey(WORD nKey);
// A key pressed with a modifier held, pumped through the frames' filters.
void PressWithModifier(WORD nModifier, WORD nKey);
// A left click at the screen point.
void ClickAt(POINT ptScreen);
// SendDrag, then the messages it caused pumped.
void DragWithMouse(POINT from, POINT to, int nSteps);
