// The process's memory as the preview measures and returns it: what a control
// really holds is read from the private memory before and after each piece it is
// given, and what a closed preview freed is handed back to the system before the
// next one starts.
#pragma once

#include <cstdint>

namespace preview {

// The process's private bytes now (the page-file count, which Wine gives too).
uint64_t ProcessPrivateBytes();
// The process's working set now: all it holds in memory, also the pages of files
// and of memory shared with the system's drawing (which the private bytes miss).
uint64_t ProcessWorkingSetBytes();

// Hands the pages inside the free blocks of every heap of the process back to the
// system: a heap keeps what a closed control freed, hundreds of megabytes after a
// rich edit of a large document, for the allocations to come. The blocks stay the
// heap's, their pages read as zeros when next taken; the bytes at each end, where a
// heap keeps its own records of a free block, are left alone. Stops after
// `milliseconds`, so that a heap of millions of blocks never holds the window.
// Returns the bytes handed back.
uint64_t GiveBackFreeHeapPages(unsigned milliseconds);

}  // namespace preview
