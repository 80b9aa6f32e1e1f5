#include "CxImage.h"

#include "ImageFormat.h"
#include "Jpeg2000Image.h"
#include "RasterImage.h"
#include "ReaderFile.h"

#include <wincodec.h>

#include <algorithm>

namespace {

// The rows converted at once: about this many bytes of 32-bit pixels.
constexpr uint64_t kBandBytes = 1ull << 20;

// Releases a COM interface pointer when it goes.
template <typename T>
class ComPtr
{
public:
    ComPtr() = default;
    ~ComPtr()
    {
        if (m_p != nullptr)
            m_p->Release();
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    T** operator&() { return &m_p; }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }

private:
    T* m_p = nullptr;
};

// A premultiplied pixel laid over white: each channel gains what the alpha leaves.
uint32_t LaidOverWhite(uint32_t pixel)
{
    const uint32_t uncovered = 255 - (pixel >> 24);
    const uint32_t blue = (pixel & 0xFF) + uncovered, green = ((pixel >> 8) & 0xFF) + uncovered,
                   red = ((pixel >> 16) & 0xFF) + uncovered;
    return (blue > 255 ? 255 : blue) | (green > 255 ? 255 : green) << 8 | (red > 255 ? 255 : red) << 16;
}

}  // namespace

CxImage::CxImage(LPCWSTR fileName, int imageType, std::shared_ptr<preview::PreviewBudget> budget)
{
    Load(fileName, imageType, std::move(budget));
}

void CxImage::Destroy()
{
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_pixelsCharge = preview::BudgetCharge();
    m_width = m_height = 0;
    m_failure = Failure::kNone;
}

bool CxImage::ChargePixels(uint64_t width, uint64_t height)
{
    m_pixelsCharge = preview::BudgetCharge(m_budget, width * height * sizeof(uint32_t));
    if (m_pixelsCharge)
        return true;
    m_failure = Failure::kTooLarge;
    return false;
}

bool CxImage::Load(LPCWSTR fileName, int imageType, std::shared_ptr<preview::PreviewBudget> budget)
{
    Destroy();
    m_budget = std::move(budget);
    m_failure = Failure::kDamaged;
    if (fileName == nullptr || imageType == preview::kImageUnknown)
        return false;
    // Nothing is decoded outside a budget.
    if (m_budget == nullptr)
    {
        m_failure = Failure::kTooLarge;
        return false;
    }
    // PCX, WBMP, the any-maps and JPEG 2000 are the program's own; the imaging
    // component finds the other formats by the file's content.
    if (imageType == preview::kImagePcx || imageType == preview::kImageWbmp || imageType == preview::kImagePnm ||
        imageType == preview::kImageJp2 || imageType == preview::kImageJpc)
        return DecodeOwnFormat(fileName, imageType);
    const std::optional<preview::PictureHeader> header = MeasureFile(fileName);
    if (header && DecodeWithWic(fileName, *header))
        return true;
    m_pixels.clear();
    m_pixelsCharge = preview::BudgetCharge();
    m_width = m_height = 0;
    // Windows always decodes its core formats, so there a failure is the file's; the
    // others need a codec that may not be installed.
    const bool coreFormat = imageType == preview::kImageBmp || imageType == preview::kImageGif ||
                            imageType == preview::kImageJpeg || imageType == preview::kImagePng ||
                            imageType == preview::kImageIco || imageType == preview::kImageTiff;
    if (m_failure == Failure::kNoDecoder && coreFormat)
        m_failure = Failure::kDamaged;
    return false;
}

std::optional<preview::PictureHeader> CxImage::MeasureFile(LPCWSTR fileName)
{
    preview::ReaderFile file{std::filesystem::path(fileName)};
    if (!file.IsOpen())
        return std::nullopt;
    const uint64_t length = std::min(file.Length(), kLargestFile);
    const preview::BudgetCharge reading(m_budget, length);
    if (!reading)
    {
        m_failure = Failure::kTooLarge;
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    std::optional<preview::PictureHeader> header = preview::ReadPictureHeader(bytes);
    // A picture whose header does not tell what decoding it takes is not decoded:
    // as for a format without a codec on this machine.
    if (!header)
        m_failure = Failure::kNoDecoder;
    return header;
}

bool CxImage::DecodeOwnFormat(LPCWSTR fileName, int imageType)
{
    std::vector<uint8_t> bytes;
    // Pixels, planes and a palette: no more than four bytes a pixel at the cap.
    if (!preview::ReadFileBytes(std::filesystem::path(fileName), kMaxPixels * 4, bytes))
        return false;
    const preview::BudgetCharge fileCharge(m_budget, bytes.size());
    if (!fileCharge)
    {
        m_failure = Failure::kTooLarge;
        return false;
    }
    preview::RasterImage image;
    preview::RasterResult result = preview::RasterResult::kBadSignature;
    if (imageType == preview::kImagePcx)
        result = preview::DecodePcx(bytes.data(), bytes.size(), image);
    else if (imageType == preview::kImageWbmp)
        result = preview::DecodeWbmp(bytes.data(), bytes.size(), image);
    else if (imageType == preview::kImageJp2 || imageType == preview::kImageJpc)
    {
        // OpenJPEG's own bound, within what the budget has left: the decode holds
        // the rest of the budget while it runs, and gives it back after.
        preview::Jpeg2000MemoryUse memory;
        if (m_budget != nullptr)
            memory.limit = std::min(memory.limit, m_budget->Remaining());
        const preview::BudgetCharge decoding(m_budget, memory.limit);
        result = preview::DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory);
    }
    else
        result = preview::DecodePnm(bytes.data(), bytes.size(), image);
    if (result == preview::RasterResult::kBadSize && m_budget != nullptr)
        m_budget->MarkLeftOut();
    if (result != preview::RasterResult::kOk)
    {
        m_failure = result == preview::RasterResult::kTooMuchWork ? Failure::kTooMuchWork
                    : result == preview::RasterResult::kBadSize  ? Failure::kTooLarge
                                                                  : Failure::kDamaged;
        return false;
    }
    if (!ChargePixels(image.width, image.height))
        return false;
    m_pixels = std::move(image.pixels);
    m_width = image.width;
    m_height = image.height;
    m_failure = Failure::kNone;
    return true;
}

bool CxImage::DecodeWithWic(LPCWSTR fileName, const preview::PictureHeader& header)
{
    if (header.decodedBytes > kMostDecodedBytes)
    {
        m_failure = Failure::kTooMuchWork;
        return false;
    }
    // The decoders hold the whole picture in their own format from the moment they
    // open the file, before they are asked for a pixel: charged first. Converting
    // it takes a band of rows at a time, in the decoder's format and in ours.
    const uint64_t area = uint64_t{header.width} * header.height;
    const uint64_t bandRows = std::clamp<uint64_t>(kBandBytes / (uint64_t{header.width} * 4), 1, header.height);
    const uint64_t convertedPerPixel = (header.conversionBytes + area - 1) / area + 4;
    const preview::BudgetCharge decoding(m_budget,
                                         header.decoderBytes + bandRows * header.width * convertedPerPixel);
    if (!decoding)
    {
        m_failure = Failure::kTooLarge;
        return false;
    }
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                  reinterpret_cast<void**>(&factory))))
        return false;
    ComPtr<IWICBitmapDecoder> decoder;
    const HRESULT opened = factory->CreateDecoderFromFilename(fileName, nullptr, GENERIC_READ,
                                                              WICDecodeMetadataCacheOnDemand, &decoder);
    if (FAILED(opened))
    {
        if (opened == WINCODEC_ERR_COMPONENTNOTFOUND)
            m_failure = Failure::kNoDecoder;
        return false;
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame)))
        return false;
    UINT width = 0, height = 0;
    // A frame larger than the header said was charged for less than it holds.
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > header.width ||
        height > header.height)
        return false;
    // Every n-th pixel of every n-th row where the budget cannot keep them all.
    uint32_t step = 1;
    const auto keptBytes = [&](uint64_t n) { return ((width + n - 1) / n) * ((height + n - 1) / n) * uint64_t{4}; };
    const uint64_t room = std::min(m_budget->Remaining(), kMaxPixels * 4);
    while (keptBytes(step) > room && step < std::max(width, height))
        ++step;
    const uint32_t keptWidth = (width + step - 1) / step, keptHeight = (height + step - 1) / step;
    if (!ChargePixels(keptWidth, keptHeight))
        return false;
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                     0.0, WICBitmapPaletteTypeCustom)))
        return false;
    std::vector<uint32_t> pixels(static_cast<size_t>(keptWidth) * keptHeight);
    std::vector<uint32_t> band(static_cast<size_t>(std::min<uint64_t>(bandRows, height)) * width);
    const UINT rowsInBand = static_cast<UINT>(band.size() / width);
    for (UINT top = 0; top < height; top += rowsInBand)
    {
        const UINT rows = std::min(rowsInBand, height - top);
        const WICRect rect{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
        if (FAILED(converter->CopyPixels(&rect, width * 4, rows * width * 4, reinterpret_cast<BYTE*>(band.data()))))
            return false;
        for (UINT y = top + (step - top % step) % step; y < top + rows; y += step)
        {
            const uint32_t* from = band.data() + static_cast<size_t>(y - top) * width;
            uint32_t* to = pixels.data() + static_cast<size_t>(y / step) * keptWidth;
            for (uint32_t x = 0; x < keptWidth; ++x)
                to[x] = LaidOverWhite(from[static_cast<size_t>(x) * step]);
        }
    }
    m_pixels = std::move(pixels);
    m_width = keptWidth;
    m_height = keptHeight;
    m_failure = Failure::kNone;
    return true;
}

COLORREF CxImage::GetPixelColor(uint32_t x, uint32_t y) const
{
    if (x >= m_width || y >= m_height)
        return 0;
    const uint32_t pixel = m_pixels[static_cast<size_t>(y) * m_width + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

long CxImage::Stretch(HDC hDC, long x, long y, long cx, long cy, DWORD rop) const
{
    if (!IsValid() || hDC == nullptr)
        return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(m_width);
    info.bmiHeader.biHeight = -static_cast<LONG>(m_height);  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const int oldMode = ::SetStretchBltMode(hDC, HALFTONE);
    ::SetBrushOrgEx(hDC, 0, 0, nullptr);
    const int lines = ::StretchDIBits(hDC, x, y, cx, cy, 0, 0, static_cast<int>(m_width),
                                      static_cast<int>(m_height), m_pixels.data(), &info, DIB_RGB_COLORS, rop);
    ::SetStretchBltMode(hDC, oldMode);
    return lines;
}
