#include "ProcessMemory.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <vector>

namespace preview {

namespace {

constexpr uintptr_t kPage = 4096;
// Left alone at each end of a free block: the heap's own records of it (its header
// and links, and where a heap keeps the block's start at its end).
constexpr uintptr_t kBlockRecordBytes = 256;

}  // namespace

uint64_t ProcessPrivateBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.PagefileUsage;
}

uint64_t ProcessWorkingSetBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!::K32GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters)))
        return 0;
    return counters.WorkingSetSize;
}

uint64_t GiveBackFreeHeapPages(unsigned milliseconds)
{
    const ULONGLONG start = ::GetTickCount64();
    std::vector<HANDLE> heaps(64);
    DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count > heaps.size())
    {
        heaps.resize(count);
        count = ::GetProcessHeaps(count, heaps.data());
    }
    heaps.resize(std::min<size_t>(count, heaps.size()));
    uint64_t given = 0;
    for (HANDLE heap : heaps)
    {
        // A heap that cannot be locked may be in use by another thread without a lock.
        if (!::HeapLock(heap))
            continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heap, &entry) && ::GetTickCount64() - start < milliseconds)
        {
            if ((entry.wFlags & (PROCESS_HEAP_ENTRY_BUSY | PROCESS_HEAP_REGION | PROCESS_HEAP_UNCOMMITTED_RANGE)) != 0)
                continue;
            const uintptr_t begin = reinterpret_cast<uintptr_t>(entry.lpData);
            if (entry.cbData < 2 * kBlockRecordBytes + kPage)
                continue;
            const uintptr_t from = (begin + kBlockRecordBytes + kPage - 1) & ~(kPage - 1);
            const uintptr_t to = (begin + entry.cbData - kBlockRecordBytes) & ~(kPage - 1);
            if (to > from && ::VirtualAlloc(reinterpret_cast<void*>(from), to - from, MEM_RESET, PAGE_READWRITE))
                given += to - from;
        }
        ::HeapUnlock(heap);
    }
    return given;
}

}  // namespace preview
