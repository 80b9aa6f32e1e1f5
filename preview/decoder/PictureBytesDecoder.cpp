#include "PictureBytesDecoder.h"

#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <optional>

#include "ImageFormat.h"
#include "Jpeg2000Image.h"
#include "PictureHeader.h"
#include "PixelShrinker.h"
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

// The imaging component's factory and the class factories of its usual decoders,
// made once for the decoder's process: finding a decoder by the picture's bytes
// walks the registry for every picture, dozens of round trips to the system's
// server, each of which waits for the core on a busy machine.
class WicDecoders {
 public:
  static WicDecoders& Get() {
    static WicDecoders decoders;
    return decoders;
  }
  IWICImagingFactory* Factory() const { return factory_.get(); }
  // A decoder of the format opened on the stream, or found by the stream's bytes
  // where the format has no class factory here.
  HRESULT Open(PictureFormat format, IWICStream* stream, IWICBitmapDecoder** decoder) const {
    for (const Known& known : known_) {
      if (known.format != format || known.classFactory == nullptr) continue;
      const HRESULT made =
          known.classFactory->CreateInstance(nullptr, IID_IWICBitmapDecoder, reinterpret_cast<void**>(decoder));
      if (FAILED(made)) return made;
      const HRESULT opened = (*decoder)->Initialize(stream, WICDecodeMetadataCacheOnDemand);
      if (FAILED(opened)) {
        (*decoder)->Release();
        *decoder = nullptr;
      }
      return opened;
    }
    return factory_->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, decoder);
  }

 private:
  struct Known {
    PictureFormat format;
    const CLSID& decoder;
    IClassFactory* classFactory = nullptr;  // kept for the process's life
  };
  WicDecoders() {
    ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                       reinterpret_cast<void**>(&factory_));
    for (Known& known : known_)
      ::CoGetClassObject(known.decoder, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                         reinterpret_cast<void**>(&known.classFactory));
  }
  ComPtr<IWICImagingFactory> factory_;
  Known known_[6] = {{PictureFormat::kBmp, CLSID_WICBmpDecoder},   {PictureFormat::kGif, CLSID_WICGifDecoder},
                     {PictureFormat::kPng, CLSID_WICPngDecoder},   {PictureFormat::kJpeg, CLSID_WICJpegDecoder},
                     {PictureFormat::kTiff, CLSID_WICTiffDecoder}, {PictureFormat::kIcon, CLSID_WICIcoDecoder}};
};

DecodedPicture DecodeOwnFormat(std::span<const std::uint8_t> bytes, int imageType,
                               const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room, SIZE shown) {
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
    return FailedPicture(result == RasterResult::kTooMuchWork ? DecodeFailure::kTooMuchWork
                  : result == RasterResult::kBadSize   ? DecodeFailure::kTooLarge
                                                       : DecodeFailure::kDamaged);
  const PixelSize own{image.width, image.height};
  const PixelSize kept = ShownPixelSize(own, shown.cx, shown.cy);
  if (std::uint64_t{kept.width} * kept.height * 4 > room) return FailedPicture(DecodeFailure::kTooLarge);
  DecodedPicture picture;
  if (kept.width == own.width && kept.height == own.height) {
    picture.pixels = std::move(image.pixels);
  } else {
    PixelShrinker shrinker(own, kept);
    for (std::uint32_t y = 0; y < own.height; ++y)
      shrinker.AddRow(y, image.pixels.data() + static_cast<std::size_t>(y) * own.width);
    picture.pixels = shrinker.Take();
  }
  picture.width = kept.width;
  picture.height = kept.height;
  picture.failure = DecodeFailure::kNone;
  return picture;
}

DecodedPicture DecodeWithWic(std::span<const std::uint8_t> bytes, const PictureHeader& header,
                             const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room, SIZE shown) {
  if (header.decodedBytes > kMostDecodedSampleBytes) return FailedPicture(DecodeFailure::kTooMuchWork);
  // The decoders hold the whole picture in their own format from the moment they
  // open it, before they are asked for a pixel: charged first. Converting it takes
  // a band of rows at a time, in the decoder's format and in ours.
  const std::uint64_t area = std::uint64_t{header.width} * header.height;
  const std::uint64_t bandRows =
      std::clamp<std::uint64_t>(kBandBytes / (std::uint64_t{header.width} * 4), 1, header.height);
  const std::uint64_t convertedPerPixel = (header.conversionBytes + area - 1) / area + 4;
  const BudgetCharge decoding(budget, header.decoderBytes + bandRows * header.width * convertedPerPixel);
  if (!decoding) return FailedPicture(DecodeFailure::kTooLarge);
  const WicDecoders& decoders = WicDecoders::Get();
  IWICImagingFactory* factory = decoders.Factory();
  if (factory == nullptr) return FailedPicture(DecodeFailure::kNoDecoder);
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()))))
    return FailedPicture(DecodeFailure::kDamaged);
  ComPtr<IWICBitmapDecoder> decoder;
  const HRESULT opened = decoders.Open(header.format, stream.get(), &decoder);
  if (FAILED(opened))
    return FailedPicture(opened == WINCODEC_ERR_COMPONENTNOTFOUND ? DecodeFailure::kNoDecoder : DecodeFailure::kDamaged);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return FailedPicture(DecodeFailure::kDamaged);
  UINT width = 0, height = 0;
  // A frame larger than the header said was charged for less than it holds.
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > header.width ||
      height > header.height)
    return FailedPicture(DecodeFailure::kDamaged);
  // The size asked for, made smaller still where the room cannot keep it.
  const PixelSize own{width, height};
  const PixelSize asked = ShownPixelSize(own, shown.cx, shown.cy);
  const std::uint64_t keptRoom = std::min(room, kMostDecodedPixels * 4);
  const auto bytesOf = [](PixelSize size) { return std::uint64_t{size.width} * size.height * 4; };
  PixelSize kept = asked;
  for (std::uint32_t step = 2; bytesOf(kept) > keptRoom && step <= std::max(width, height); ++step)
    kept = {std::min(asked.width, (width + step - 1) / step), std::min(asked.height, (height + step - 1) / step)};
  if (bytesOf(kept) > keptRoom) return FailedPicture(DecodeFailure::kTooLarge);
  const BudgetCharge keptCharge(budget, bytesOf(kept));
  if (!keptCharge) return FailedPicture(DecodeFailure::kTooLarge);
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return FailedPicture(DecodeFailure::kDamaged);
  // Averaged down as the bands come: only the kept pixels and a band are ever held.
  // A picture kept whole is copied as it comes.
  const bool whole = kept.width == width && kept.height == height;
  const BudgetCharge shrinking(
      budget, whole ? 0 : std::uint64_t{kept.width} * 4 * sizeof(std::uint64_t) + std::uint64_t{width} * 4);
  if (!whole && !shrinking) return FailedPicture(DecodeFailure::kTooLarge);
  std::optional<PixelShrinker> shrinker;
  DecodedPicture picture;
  if (whole) picture.pixels.resize(static_cast<std::size_t>(width) * height);
  else shrinker.emplace(own, kept);
  std::vector<std::uint32_t> band(static_cast<std::size_t>(std::min<std::uint64_t>(bandRows, height)) * width);
  const UINT rowsInBand = static_cast<UINT>(band.size() / width);
  for (UINT top = 0; top < height; top += rowsInBand) {
    const UINT rows = std::min(rowsInBand, height - top);
    const WICRect rect{0, static_cast<INT>(top), static_cast<INT>(width), static_cast<INT>(rows)};
    if (FAILED(converter->CopyPixels(&rect, width * 4, rows * width * 4, reinterpret_cast<BYTE*>(band.data()))))
      return FailedPicture(DecodeFailure::kDamaged);
    for (UINT y = 0; y < rows; ++y) {
      std::uint32_t* row = band.data() + static_cast<std::size_t>(y) * width;
      std::uint32_t* to = whole ? picture.pixels.data() + static_cast<std::size_t>(top + y) * width : row;
      for (UINT x = 0; x < width; ++x) to[x] = LaidOverWhite(row[x]);
      if (!whole) shrinker->AddRow(top + y, row);
    }
  }
  if (!whole) picture.pixels = shrinker->Take();
  picture.width = kept.width;
  picture.height = kept.height;
  picture.leftOut = kept.width < asked.width || kept.height < asked.height;
  picture.failure = DecodeFailure::kNone;
  return picture;
}

}  // namespace

void PrepareImageDecoders() {
  WicDecoders::Get();
  // A picture of one pixel in each of the formats most files come in: the first
  // picture of a format then finds its decoder's own libraries loaded.
  static const std::uint8_t kJpeg[] = {
      0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
      0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x10, 0x0B, 0x0C, 0x0E, 0x0C, 0x0A, 0x10, 0x0E, 0x0D, 0x0E, 0x12, 0x11, 0x10,
      0x13, 0x18, 0x28, 0x1A, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1D, 0x28, 0x3A, 0x33, 0x3D, 0x3C, 0x39, 0x33,
      0x38, 0x37, 0x40, 0x48, 0x5C, 0x4E, 0x40, 0x44, 0x57, 0x45, 0x37, 0x38, 0x50, 0x6D, 0x51, 0x57, 0x5F, 0x62, 0x67,
      0x68, 0x67, 0x3E, 0x4D, 0x71, 0x79, 0x70, 0x64, 0x78, 0x5C, 0x65, 0x67, 0x63, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00,
      0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01,
      0x00, 0x00, 0x3F, 0x00, 0x40, 0x7F, 0xFF, 0xD9};
  static const std::uint8_t kPng[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x37, 0x6E, 0xF9, 0x24, 0x00, 0x00, 0x00, 0x0A, 0x49,
      0x44, 0x41, 0x54, 0x08, 0xD7, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81, 0xDD, 0x43, 0x6A, 0xF4, 0x00, 0x00,
      0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  static const std::uint8_t kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0xF0,
                                      0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                      0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  const auto budget = std::make_shared<PreviewBudget>();
  DecodeImageBytes(kJpeg, kImageJpeg, budget, 4);
  DecodeImageBytes(kPng, kImagePng, budget, 4);
  DecodeImageBytes(kGif, kImageGif, budget, 4);
}

DecodedPicture DecodeImageBytes(std::span<const std::uint8_t> bytes, int imageType,
                                const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room, SIZE shown) {
  if (imageType == kImageUnknown || budget == nullptr) return FailedPicture(DecodeFailure::kDamaged);
  // The bytes themselves are held while they are decoded.
  const BudgetCharge reading(budget, bytes.size());
  if (!reading) return FailedPicture(DecodeFailure::kTooLarge);
  // PCX, WBMP, the any-maps and JPEG 2000 are the program's own; the imaging
  // component finds the other formats by the content.
  if (imageType == kImagePcx || imageType == kImageWbmp || imageType == kImagePnm || imageType == kImageJp2 ||
      imageType == kImageJpc)
    return DecodeOwnFormat(bytes, imageType, budget, room, shown);
  // A picture whose header does not tell what decoding it takes is not decoded: as
  // for a format without a codec on this machine.
  // A TGA has no signature at its start: a file named so is read as one first.
  std::optional<PictureHeader> header = imageType == kImageTga ? ReadTargaHeader(bytes) : std::nullopt;
  if (!header) header = ReadPictureHeader(bytes);
  DecodedPicture picture = header ? DecodeWithWic(bytes, *header, budget, room, shown) : FailedPicture(DecodeFailure::kNoDecoder);
  // Windows always decodes its core formats, so there a failure is the file's; the
  // others need a codec that may not be installed.
  const bool coreFormat = imageType == kImageBmp || imageType == kImageGif || imageType == kImageJpeg ||
                          imageType == kImagePng || imageType == kImageIco || imageType == kImageTiff;
  if (picture.failure == DecodeFailure::kNoDecoder && coreFormat) picture.failure = DecodeFailure::kDamaged;
  return picture;
}

}  // namespace preview
