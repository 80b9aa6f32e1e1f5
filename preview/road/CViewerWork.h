// The road every viewer's work on its file takes: the reading or decoding runs on
// a thread of its own, while the window shows that it is loading (CLoadingNotice)
// and answers every input, and learns that the work ended from one message posted
// to it. The work asks its gate between its steps; the gate ends it at its
// deadline, past the memory the process may hold (measured while it runs), or once
// the viewer is left: leaving never waits for the work, it only tells it to end and
// lets the thread go, holding the work's own state. What the window's thread does
// with the result is judged by that thread's processor time (ThreadCpuTime.h).
#pragma once

#include "Framework.h"
#include "WorkGate.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class CViewerWork
{
public:
    // Posted to the viewer once the work ended, with the work's number in wParam.
    static constexpr UINT kEndedMessage = WM_APP + 0x2E0;

    CViewerWork() = default;
    ~CViewerWork() { Abandon(); }
    CViewerWork(const CViewerWork&) = delete;
    CViewerWork& operator=(const CViewerWork&) = delete;

    // Runs `work` on a thread (named `name`); what it reads it keeps in state it
    // shares with the viewer. The work's gate ends it after `allowed`, or once the
    // process's private memory grows `memoryMost` bytes past what it held at the
    // start. A thread that cannot be had ends the work at once, unrun: the end
    // message comes all the same.
    void Start(HWND window, const char* name, std::chrono::milliseconds allowed, uint64_t memoryMost,
               std::function<void(preview::WorkGate&)> work);
    // Whether the message is the end of the work this runner started last.
    bool IsEnd(WPARAM wParam) const { return m_pShared != nullptr && wParam == m_number && m_pShared->ended; }
    bool Running() const { return m_pShared != nullptr && !m_pShared->ended; }
    // From the window's thread: the work is no longer wanted; returns at once.
    void Abandon();
    // On the end message: hands over what the work left in `pending` and lets the
    // work go, or gives null when the message is not this work's end.
    template <class Result>
    std::shared_ptr<Result> TakeEnded(WPARAM wParam, std::shared_ptr<Result>& pending)
    {
        if (!IsEnd(wParam) || pending == nullptr)
            return nullptr;
        std::shared_ptr<Result> taken = std::move(pending);
        Abandon();
        return taken;
    }

private:
    struct Shared
    {
        preview::WorkGate gate;
        std::atomic<bool> ended{false};
        explicit Shared(std::chrono::milliseconds allowed) : gate(allowed) {}
    };
    std::shared_ptr<Shared> m_pShared;
    WPARAM m_number = 0;
};
