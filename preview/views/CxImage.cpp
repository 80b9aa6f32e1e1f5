/*
 * Holds one decoded picture with the budget charge that pays for it, and draws it. DecodeLimits
 * sets what a decoder may use; its outcome then comes in through Adopt or Fail, and both start
 * with Destroy, so an earlier picture does not survive a later failure.
 */
#include "CxImage.h"

#include "PictureBytesDecoder.h"

#include <algorithm>

preview::DecodeLimits CxImage::DecodeLimits(const preview::PreviewBudget& budget, uint32_t milliseconds)
{
    preview::DecodeLimits limits;
    limits.mostPixelBytes = std::min(budget.Remaining(), preview::kMostDecodedPixels * 4);
    // With 100 MB left in the budget the process may take 148 MB, since its own 48 MB come on top.
    limits.mostMemoryBytes = budget.Remaining() + kDecoderOwnBytes;
    limits.milliseconds = milliseconds;
    return limits;
}

void CxImage::Destroy()
{
    m_pixels.Reset();
    m_pixelsCharge = preview::BudgetCharge();
    m_failure = Failure::kNone;
}

bool CxImage::Adopt(preview::SharedPixels pixels, std::shared_ptr<preview::PreviewBudget> budget)
{
    Destroy();
    // Pixels whose size does not lie within their section are refused before any charge.
    const std::optional<uint64_t> bytes = pixels.Bytes();
    if (bytes)
        m_pixelsCharge = preview::BudgetCharge(std::move(budget), *bytes);
    if (!bytes || !m_pixelsCharge || pixels.Empty())
    {
        // Empty pixels may have been charged already, so the charge is dropped here too.
        m_pixelsCharge = preview::BudgetCharge();
        m_failure = Failure::kTooLarge;
        return false;
    }
    m_pixels = std::move(pixels);
    return true;
}

void CxImage::Fail(Failure failure)
{
    Destroy();
    m_failure = failure;
}

COLORREF CxImage::GetPixelColor(uint32_t x, uint32_t y) const
{
    if (x >= GetWidth() || y >= GetHeight())
        return 0;
    // Rows lie top down without padding. 0x00FF8000 is red 255, green 128, blue 0, which RGB packs
    // in reverse order as 0x000080FF.
    const uint32_t pixel = m_pixels.Data()[static_cast<size_t>(y) * GetWidth() + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

long CxImage::Stretch(HDC hDC, long x, long y, long cx, long cy, DWORD rop) const
{
    if (!IsValid() || hDC == nullptr)
        return 0;
    const BITMAPINFO info =
        preview::TopDownPixelsFormat(static_cast<int>(GetWidth()), static_cast<int>(GetHeight()));
    // HALFTONE requires the brush origin to be set after the mode, or brushes may be misaligned.
    const int oldMode = ::SetStretchBltMode(hDC, HALFTONE);
    ::SetBrushOrgEx(hDC, 0, 0, nullptr);
    const int lines = ::StretchDIBits(hDC, x, y, cx, cy, 0, 0, static_cast<int>(GetWidth()),
                                      static_cast<int>(GetHeight()), m_pixels.Data(), &info, DIB_RGB_COLORS, rop);
    ::SetStretchBltMode(hDC, oldMode);
    return lines;
}
