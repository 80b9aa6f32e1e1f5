// The image layer of the image views: the 32-bit pixels a picture decoder's
// process handed back (PelmoPictureDecoder.exe, DecoderService.h), held in the section
// it wrote them into, charged to the preview's budget while held; answers the
// picture's size and stretches it onto a device context. Nothing here reads a
// picture's bytes: what decodes them runs where it can be ended at any moment.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "DecoderService.h"
#include "PreviewBudget.h"

class CxImage
{
public:
    using Failure = preview::DecodeFailure;
    // How long a picture may take to decode for a preview, from when the decoder
    // takes it; the view shows that it is loading meanwhile.
    static constexpr uint32_t kDecodeMilliseconds = 10000;
    // What a decoder's process holds of its own besides what the picture makes it
    // take (its libraries and heaps, as measured under Wine: some 20 MB).
    static constexpr uint64_t kDecoderOwnBytes = 48ull << 20;

    CxImage() = default;
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    // What a decoder may hand back and hold within what the budget has left.
    static preview::DecodeLimits DecodeLimits(const preview::PreviewBudget& budget,
                                                   uint32_t milliseconds = kDecodeMilliseconds);
    // Takes the pixels handed back, charged to the budget for as long as they are
    // held; false (too large) when the budget refuses them.
    bool Adopt(preview::SharedPixels pixels, std::shared_ptr<preview::PreviewBudget> budget);
    // The decode gave no picture, for this reason.
    void Fail(Failure failure);

    Failure LastFailure() const { return m_failure; }
    bool IsValid() const { return !m_pixels.Empty(); }
    uint32_t GetWidth() const { return m_pixels.Width(); }
    uint32_t GetHeight() const { return m_pixels.Height(); }
    // The pixel at (x, y) from the top left, as a COLORREF.
    COLORREF GetPixelColor(uint32_t x, uint32_t y) const;
    // Draws the whole image into the rectangle; the number of lines drawn.
    long Stretch(HDC hDC, long x, long y, long cx, long cy, DWORD rop = SRCCOPY) const;
    void Destroy();
    // The decode failed because this machine has no decoder for the file's format,
    // not because its bytes are damaged.
    bool LacksDecoder() const { return m_failure == Failure::kNoDecoder; }

private:
    preview::SharedPixels m_pixels;
    Failure m_failure = Failure::kNone;
    preview::BudgetCharge m_pixelsCharge;
};
