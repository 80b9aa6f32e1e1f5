#pragma once
// A thread that runs on its own and is never joined. On Windows it is the
// system's own thread: MinGW's POSIX threads, started in a burst beside threads
// that end (a page's picture loaders, under load), were seen to hand one
// thread's start to two threads, the second running what the first had taken.

#include <functional>

namespace preview {

// Runs `work` on a new thread; false when no thread could be had (`work` is then not run).
bool StartDetachedThread(std::function<void()> work);

}  // namespace preview
