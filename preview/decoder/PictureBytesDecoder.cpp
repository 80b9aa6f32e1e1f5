#include "PictureBytesDecoder.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <optional>

#include "ImageFormat.h"
#include "Jpeg2000Image.h"
#include "PictureHeader.h"
#include "RasterImage.h"

namespace preview {

namespace {

// The rows converted at once: about this many bytes of 32-bit pixels.
constexpr std::uint64_t kBandBytes = 1ull << 20;

// Releases a COM interface pointer when it goes.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** operator&() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

// A premultiplied pixel laid over white: each channel gains what the alpha leaves.
std::uint32_t LaidOverWhite(std::uint32_t pixel) {
  const std::uint32_t uncovered = 255 - (pixel >> 24);
  const std::uint32_t blue = (pixel & 0xFF) + uncovered, green = ((pixel >> 8) & 0xFF) + uncovered,
                      red = ((pixel >> 16) & 0xFF) + uncovered;
  return (blue > 255 ? 255 : blue) | (green > 255 ? 255 : green) << 8 | (red > 255 ? 255 : red) << 16;
}

DecodedPicture Failed(DecodeFailure failure) {
  DecodedPicture picture;
  picture.failure = failure;
  return picture;
}

DecodedPicture DecodeOwnFormat(std::span<const std::uint8_t> bytes, int imageType,
                               const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  RasterImage image;
  RasterResult result = RasterResult::kBadSignature;
  if (imageType == kImagePcx) {
    result = DecodePcx(bytes.data(), bytes.size(), image);
  } else if (imageType == kImageWbmp) {
    result = DecodeWbmp(bytes.data(), bytes.size(), image);
  } else if (imageType == kImageJp2 || imageType == kImageJpc) {
    // OpenJPEG's own bound, within what the budget has left: the decode holds the
    // rest of the budget while it runs, and gives it back after.
    Jpeg2000MemoryUse memory;
    memory.limit = std::min(memory.limit, budget->Remaining());
    const BudgetCharge decoding(budget, memory.limit);
    result = DecodeJpeg2000(bytes.data(), bytes.size(), image, &memory);
  } else {
    result = DecodePnm(bytes.data(), bytes.size(), image);
  }
  if (result != RasterResult::kOk)
    return Failed(result == RasterResult::kTooMuchWork ? DecodeFailure::kTooMuchWork
                  : result == RasterResult::kBadSize   ? DecodeFailure::kTooLarge
                                                       : DecodeFailure::kDamaged);
  if (std::uint64_t{image.width} * image.height * 4 > room) return Failed(DecodeFailure::kTooLarge);
  DecodedPicture picture;
  picture.pixels = std::move(image.pixels);
  picture.width = image.width;
  picture.height = image.height;
  picture.failure = DecodeFailure::kNone;
  return picture;
}

DecodedPicture DecodeWithWic(std::span<const std::uint8_t> bytes, const PictureHeader& header,
                             const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  if (header.decodedBytes > kMostDecodedSampleBytes) return Failed(DecodeFailure::kTooMuchWork);
  // The decoders hold the whole picture in their own format from the moment they
  // open it, before they are asked for a pixel: charged first. Converting it takes
  // a band of rows at a time, in the decoder's format and in ours.
  const std::uint64_t area = std::uint64_t{header.width} * header.height;
  const std::uint64_t bandRows =
      std::clamp<std::uint64_t>(kBandBytes / (std::uint64_t{header.width} * 4), 1, header.height);
  const std::uint64_t convertedPerPixel = (header.conversionBytes + area - 1) / area + 4;
  const BudgetCharge decoding(budget, header.decoderBytes + bandRows * header.width * convertedPerPixel);
  if (!decoding) return Failed(DecodeFailure::kTooLarge);
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory))))
    return Failed(DecodeFailure::kNoDecoder);
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))))
    return Failed(DecodeFailure::kDamaged);
  ComPtr<IWICBitmapDecoder> decoder;
  const HRESULT opened =
      factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder);
  if (FAILED(opened))
    return Failed(opened == WINCODEC_ERR_COMPONENTNOTFOUND ? DecodeFailure::kNoDecoder : DecodeFailure::kDamaged);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return Failed(DecodeFailure::kDamaged);
  UINT width = 0, height = 0;
  // A frame larger than the header said was charged for less than it holds.
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > header.width ||
      height > header.height)
    return Failed(DecodeFailure::kDamaged);
  // Every n-th pixel of every n-th row where the room cannot keep them all.
  std::uint32_t step = 1;
  const auto keptBytes = [&](std::uint64_t n) {
    return ((width + n - 1) / n) * ((height + n - 1) / n) * std::uint64_t{4};
  };
  const std::uint64_t keptRoom = std::min(room, kMostDecodedPixels * 4);
  while (keptBytes(step) > keptRoom && step < std::max(width, height)) ++step;
  const std::uint32_t keptWidth = (width + step - 1) / step, keptHeight = (height + step - 1) / step;
  if (keptBytes(step) > keptRoom) return Failed(DecodeFailure::kTooLarge);
  const BudgetCharge kept(budget, keptBytes(step));
  if (!kept) return Failed(DecodeFailure::kTooLarge);
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return Failed(DecodeFailure::kDamaged);
  DecodedPicture picture;
  picture.pixels.resize(static_cast<std::size_t>(keptWidth) * keptHeight);
  std::vector<std::uint32_t> band(static_cast<std::size_t>(std::min<std::uint64_t>(bandRows, height)) * width);
  const UINT rowsInBand = static_cast<UINT>(band.size() / width);
  for (UINT top = 0; top < height; top += rowsInBand) {
    const UINT rows = std::min(rowsInBand, height - top);
    const WICRect rect{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
    if (FAILED(converter->CopyPixels(&rect, width * 4, rows * width * 4, reinterpret_cast<BYTE*>(band.data()))))
      return Failed(DecodeFailure::kDamaged);
    for (UINT y = top + (step - top % step) % step; y < top + rows; y += step) {
      const std::uint32_t* from = band.data() + static_cast<std::size_t>(y - top) * width;
      std::uint32_t* to = picture.pixels.data() + static_cast<std::size_t>(y / step) * keptWidth;
      for (std::uint32_t x = 0; x < keptWidth; ++x) to[x] = LaidOverWhite(from[static_cast<std::size_t>(x) * step]);
    }
  }
  picture.width = keptWidth;
  picture.height = keptHeight;
  picture.leftOut = step > 1;
  picture.failure = DecodeFailure::kNone;
  return picture;
}

}  // namespace

DecodedPicture DecodeImageBytes(std::span<const std::uint8_t> bytes, int imageType,
                                const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  if (imageType == kImageUnknown || budget == nullptr) return Failed(DecodeFailure::kDamaged);
  // The bytes themselves are held while they are decoded.
  const BudgetCharge reading(budget, bytes.size());
  if (!reading) return Failed(DecodeFailure::kTooLarge);
  // PCX, WBMP, the any-maps and JPEG 2000 are the program's own; the imaging
  // component finds the other formats by the content.
  if (imageType == kImagePcx || imageType == kImageWbmp || imageType == kImagePnm || imageType == kImageJp2 ||
      imageType == kImageJpc)
    return DecodeOwnFormat(bytes, imageType, budget, room);
  // A picture whose header does not tell what decoding it takes is not decoded: as
  // for a format without a codec on this machine.
  // A TGA has no signature at its start: a file named so is read as one first.
  std::optional<PictureHeader> header = imageType == kImageTga ? ReadTargaHeader(bytes) : std::nullopt;
  if (!header) header = ReadPictureHeader(bytes);
  DecodedPicture picture = header ? DecodeWithWic(bytes, *header, budget, room) : Failed(DecodeFailure::kNoDecoder);
  // Windows always decodes its core formats, so there a failure is the file's; the
  // others need a codec that may not be installed.
  const bool coreFormat = imageType == kImageBmp || imageType == kImageGif || imageType == kImageJpeg ||
                          imageType == kImagePng || imageType == kImageIco || imageType == kImageTiff;
  if (picture.failure == DecodeFailure::kNoDecoder && coreFormat) picture.failure = DecodeFailure::kDamaged;
  return picture;
}

}  // namespace preview
