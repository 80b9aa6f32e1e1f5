/*
 * Plays an enhanced metafile into a 32-bit memory bitmap and counts the records that finish before
 * a deadline. RecordsPlayedWithin sets up the bitmap and a Trial, which GDI hands to PlayOne for
 * each record; PlayOne plays, counts and can stop the run, and the Trial then gives the result.
 */
#include "MetafilePlayTrial.h"

namespace {

struct Trial
{
    std::chrono::steady_clock::time_point deadline;
    preview::WorkGate* gate = nullptr;
    uint64_t played = 0;
    bool cut = false;
};

// Returning 0 ends the enumeration and makes EnumEnhMetaFile return zero. The clock is read only
// after a record has played, so one slow record can overrun the deadline by its own length. If the
// fifth record ends late, the count stays at 4.
int CALLBACK PlayOne(HDC hDC, HANDLETABLE* pTable, const ENHMETARECORD* pRecord, int handles, LPARAM lParam)
{
    auto* pTrial = reinterpret_cast<Trial*>(lParam);
    if (!pTrial->gate->Continue())
        return 0;
    ::PlayEnhMetaFileRecord(hDC, pTable, pRecord, static_cast<UINT>(handles));
    // A record that ends past the deadline is left out with the rest.
    if (std::chrono::steady_clock::now() > pTrial->deadline)
    {
        pTrial->cut = true;
        return 0;
    }
    ++pTrial->played;
    return 1;
}

}  // namespace

uint64_t RecordsPlayedWithin(const std::vector<uint8_t>& metafile, SIZE size, std::chrono::milliseconds allowed,
                             preview::WorkGate& gate, bool& whole)
{
    whole = false;
    if (size.cx <= 0 || size.cy <= 0)
        return 0;
    HENHMETAFILE hMetafile = ::SetEnhMetaFileBits(static_cast<UINT>(metafile.size()), metafile.data());
    if (hMetafile == nullptr)
        return 0;
    HDC hMemory = ::CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy;  // top down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = hMemory != nullptr ? ::CreateDIBSection(hMemory, &info, DIB_RGB_COLORS, &pBits, nullptr, 0)
                                         : nullptr;
    uint64_t played = 0;
    if (hBitmap != nullptr)
    {
        HGDIOBJ hOld = ::SelectObject(hMemory, hBitmap);
        Trial trial;
        // The clock starts once the bitmap is ready, so setting up costs the records nothing.
        trial.deadline = std::chrono::steady_clock::now() + allowed;
        trial.gate = &gate;
        const RECT target{0, 0, size.cx, size.cy};
        const BOOL ended = ::EnumEnhMetaFile(hMemory, hMetafile, PlayOne, &trial, &target);
        // A run ended by the gate says nothing about the metafile's cost, so its count is dropped
        // and 0 is returned with whole false.
        if (gate.Ended() == preview::WorkEnd::kNone)
        {
            played = trial.played;
            whole = ended && !trial.cut;
        }
        ::SelectObject(hMemory, hOld);
        ::DeleteObject(hBitmap);
    }
    if (hMemory != nullptr)
        ::DeleteDC(hMemory);
    ::DeleteEnhMetaFile(hMetafile);
    return played;
}
