// The image layer of the image views: decodes a file by path and format number
// into 32-bit pixels (through the Windows Imaging Component), answers its size and
// stretches it onto a device context. Transparent pixels are laid over white.
// What the decoder will hold is charged from the picture's own header before the
// decoder opens the file; the pixels kept are converted a band of rows at a time,
// and where the budget cannot keep them all, every n-th pixel of every n-th row is
// kept (the view draws the picture 200 pixels wide).
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "PictureHeader.h"
#include "PreviewBudget.h"

class CxImage
{
public:
    // No more pixels than this are kept, whatever the file claims.
    static constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;
    // The most samples the imaging component is given to decode (some half a second
    // of its work): it makes them all, whatever is kept of them.
    static constexpr uint64_t kMostDecodedBytes = 96ull * 1024 * 1024;
    // Files measured before decoding, read whole; the preview copies no larger file.
    static constexpr uint64_t kLargestFile = 64ull * 1024 * 1024;

    // Why the last Load gave no picture.
    enum class Failure { kNone, kDamaged, kNoDecoder, kTooLarge, kTooMuchWork };

    CxImage() = default;
    // Decodes the file within the budget; an image that cannot be decoded is not
    // valid and has size 0.
    CxImage(LPCWSTR fileName, int imageType, std::shared_ptr<preview::PreviewBudget> budget);
    CxImage(const CxImage&) = delete;
    CxImage& operator=(const CxImage&) = delete;

    // What the decode takes (the file's bytes, the decoder's own buffers, the
    // pixels) is charged to the budget, and the pixels stay charged while the image
    // holds them: a picture whose decoder the budget cannot hold is not decoded.
    bool Load(LPCWSTR fileName, int imageType, std::shared_ptr<preview::PreviewBudget> budget);
    Failure LastFailure() const { return m_failure; }
    bool IsValid() const { return m_width != 0 && m_height != 0; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    // The pixel at (x, y) from the top left, as a COLORREF.
    COLORREF GetPixelColor(uint32_t x, uint32_t y) const;
    // Draws the whole image into the rectangle; the number of lines drawn.
    long Stretch(HDC hDC, long x, long y, long cx, long cy, DWORD rop = SRCCOPY) const;
    void Destroy();
    // The last Load failed because this machine has no decoder for the file's
    // format, not because its bytes are damaged.
    bool LacksDecoder() const { return m_failure == Failure::kNoDecoder; }

private:
    bool DecodeWithWic(LPCWSTR fileName, const preview::PictureHeader& header);
    bool DecodeOwnFormat(LPCWSTR fileName, int imageType);
    // The header of the file's picture, read with its bytes charged meanwhile.
    std::optional<preview::PictureHeader> MeasureFile(LPCWSTR fileName);
    // Charges the pixels of a picture of that size for as long as the image holds
    // them; false (too large) when the budget refuses them.
    bool ChargePixels(uint64_t width, uint64_t height);
    std::vector<uint32_t> m_pixels;  // top-down rows of blue, green, red, unused
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    Failure m_failure = Failure::kNone;
    std::shared_ptr<preview::PreviewBudget> m_budget;
    preview::BudgetCharge m_pixelsCharge;
};
