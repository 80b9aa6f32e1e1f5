// Input helpers of the docking galleries' window tests: a message pump that also
// gives the gallery its idle layout pass, and mouse input through SendInput so
// that the drag loops' capture sees it as real.
#pragma once

#include <windows.h>

#include <functional>

class CDockingGalleryFrame;

// Runs the thread's messages for `ms` milliseconds; `gallery` (may be null) gets
// its idle layout pass between them, as the application's loop would give it.
void PumpGalleryFor(CDockingGalleryFrame* gallery, DWORD ms);

// One mouse event; a move goes to the absolute screen point `pt`.
void SendMouse(DWORD flags, POINT pt = {});

// A place a drag passes through. Input runs on a thread of its own while the
// window thread pumps (the drag loops are modal and dispatch the timer that runs
// the stop's questions and checks there).
struct Stop
{
    std::function<POINT()> where;  // asked when the stop is reached: guides appear during the drag
    std::function<void()> atStop;  // runs on the window thread while the pointer rests there
};

// The timer procedure the pumping thread sets: runs what RunOnWindowThread left.
void CALLBACK StopTimer(HWND, UINT, UINT_PTR, DWORD);

// From the input thread: runs `action` on the window thread and waits for it.
void RunOnWindowThread(std::function<void()> action);

// Where a stop is, asked on the window thread; a stop on a guide not shown yet
// ({-1, -1}) is asked again, within a bound.
POINT PlaceOfStop(const Stop& stop);
