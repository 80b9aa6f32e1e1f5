// A picture is called damaged for the decoders it made fall only once a fresh
// decoder has decoded a sound picture of its kind and size, its answer checked:
// the sound pictures the program makes come back from the real decoder as made,
// and decoders broken for some pictures only (the test build's, told by the
// environment) call no sound picture damaged.
#include <gtest/gtest.h>

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "DecoderService.h"
#include "ImageFormat.h"
#include "SoundPicture.h"

namespace preview {
namespace {

DecodeJob ImageJob(DecodeMode mode, int imageType, std::vector<std::uint8_t> bytes) {
  DecodeJob job;
  job.mode = mode;
  job.imageType = imageType;
  job.bytes = std::move(bytes);
  job.limits.mostPixelBytes = 64ull << 20;
  job.limits.mostMemoryBytes = 512ull << 20;
  job.limits.milliseconds = 60000;
  return job;
}

// A photo as a camera or a program writes it, by the system's own encoder: smooth
// colours, or noise (which no encoder makes smaller).
std::vector<std::uint8_t> Encoded(const GUID& container, UINT width, UINT height, bool noise) {
  std::vector<std::uint8_t> out;
  if (FAILED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return out;
  IWICImagingFactory* factory = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  IStream* stream = nullptr;
  std::vector<BYTE> pixels(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 random(7);
  for (UINT y = 0; y < height; ++y)
    for (UINT x = 0; x < width; ++x) {
      BYTE* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      pixel[0] = static_cast<BYTE>(noise ? random() : x * 255 / width);
      pixel[1] = static_cast<BYTE>(noise ? random() : y * 255 / height);
      pixel[2] = static_cast<BYTE>(noise ? random() : (x + y) * 127 / (width + height) + 64);
    }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  const bool made =
      SUCCEEDED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                   reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(::CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
      SUCCEEDED(factory->CreateEncoder(container, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
      format == GUID_WICPixelFormat24bppBGR &&
      SUCCEEDED(frame->WritePixels(height, width * 3, static_cast<UINT>(pixels.size()), pixels.data())) &&
      SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  HGLOBAL global = nullptr;
  if (made && SUCCEEDED(::GetHGlobalFromStream(stream, &global))) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(global));
    if (bytes != nullptr) out.assign(bytes, bytes + stat.cbSize.QuadPart);
    ::GlobalUnlock(global);
  }
  for (IUnknown* held : std::initializer_list<IUnknown*>{frame, encoder, stream, factory})
    if (held != nullptr) held->Release();
  return out;
}

// Sets an environment variable for as long as it lives: the decoders started
// meanwhile inherit it.
class Environment {
 public:
  Environment(const wchar_t* name, const wchar_t* value) : name_(name) { ::SetEnvironmentVariableW(name, value); }
  ~Environment() { ::SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

// Every kind of sound picture, small and large, through both modes of a picture
// file: the real decoder hands back exactly the pixels made.
TEST(SoundPictureTest, TheSoundPicturesComeBackFromTheDecoderAsMade) {
  DecoderService service;
  const std::vector<std::uint8_t> jpeg = Encoded(GUID_ContainerFormatJpeg, 640, 480, false);
  const std::vector<std::uint8_t> png = Encoded(GUID_ContainerFormatPng, 1300, 1200, true);
  ASSERT_FALSE(jpeg.empty());
  ASSERT_GT(png.size(), 4u << 20);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> like;
    int imageType;
    SoundPictureKind kind;
  };
  const Case cases[] = {
      {"a photo", jpeg, kImageJpeg, SoundPictureKind::kJpeg},
      {"a PNG of 4.5 MB", png, kImagePng, SoundPictureKind::kPng},
      {"bytes of no kind", std::vector<std::uint8_t>(30000, 0x5A), kImageGif, SoundPictureKind::kBmp},
      {"a JPEG of odd size, named otherwise", Encoded(GUID_ContainerFormatJpeg, 37, 5, false), kImageBmp,
       SoundPictureKind::kJpeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SoundPicture sound = SoundPictureLike(c.like, c.imageType, 64ull << 20, 64ull << 20);
    EXPECT_EQ(sound.kind, c.kind);
    EXPECT_GE(sound.bytes.size(), c.like.size());
    EXPECT_LE(sound.bytes.size(), c.like.size() + 1000);
    for (DecodeMode mode : {DecodeMode::kImage, DecodeMode::kPagePicture}) {
      SCOPED_TRACE(static_cast<int>(mode));
      DecodeResult result = service.Decode(ImageJob(mode, sound.imageType, sound.bytes), nullptr);
      ASSERT_EQ(result.failure, DecodeFailure::kNone) << result.detail;
      EXPECT_TRUE(ShowsSoundPicture(sound, result.pixels.Width(), result.pixels.Height(), result.pixels.Data()));
    }
  }
  // Its size in pixels is the picture's, within the pixels the job may hand back.
  const SoundPicture small = SoundPictureLike(png, kImagePng, 4096 * 4, 64ull << 20);
  EXPECT_LE(std::uint64_t{small.width} * small.height, 4096u);
  EXPECT_GE(std::uint64_t{small.width} * small.height, 1024u);
  const SoundPicture photo = SoundPictureLike(jpeg, kImageJpeg, 64ull << 20, 64ull << 20);
  EXPECT_EQ(photo.width, 640u);
  EXPECT_EQ(photo.height, 480u);
}

// Decoders broken for some pictures only: a sound picture that makes them fall, or
// whose test they fail, is never called damaged; the job fails for want of a
// decoder, and the pictures they do decode are shown.
TEST(SoundPictureTest, ADecoderBrokenForSomePicturesCallsNoSoundPictureDamaged) {
  const std::vector<std::uint8_t> jpeg = Encoded(GUID_ContainerFormatJpeg, 640, 480, false);
  const std::vector<std::uint8_t> largePng = Encoded(GUID_ContainerFormatPng, 1300, 1200, true);
  const std::vector<std::uint8_t> smallPng = Encoded(GUID_ContainerFormatPng, 300, 200, false);
  std::vector<std::uint8_t> marked{'F', 'A', 'L', 'L'};
  marked.resize(5000, 0x20);
  ASSERT_FALSE(jpeg.empty());
  ASSERT_GT(largePng.size(), 4u << 20);
  ASSERT_FALSE(smallPng.empty());
  struct Case {
    const wchar_t* broken;
    const char* what;
    const std::vector<std::uint8_t>* failing;
    int imageType;
    const std::vector<std::uint8_t>* shown;
    int shownType;
  };
  const Case cases[] = {
      {L"jpeg", "falls over JPEGs", &jpeg, kImageJpeg, &smallPng, kImagePng},
      {L"large", "falls over pictures of more than a mebibyte", &largePng, kImagePng, &jpeg, kImageJpeg},
      {L"bmp-damaged", "calls the held BMP damaged and falls over everything else", &smallPng, kImagePng, nullptr, 0},
      {L"scrambled", "answers every picture with wrong pixels", &marked, kImageBmp, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Environment broken(L"PELMO_DECODER_BROKEN", c.broken);
    DecoderService service;
    for (DecodeMode mode : {DecodeMode::kImage, DecodeMode::kPagePicture}) {
      SCOPED_TRACE(static_cast<int>(mode));
      const DecodeResult failed = service.Decode(ImageJob(mode, c.imageType, *c.failing), nullptr);
      EXPECT_NE(failed.failure, DecodeFailure::kEndedDecoders) << "called damaged: " << failed.detail;
      EXPECT_NE(failed.failure, DecodeFailure::kDamaged) << "called damaged: " << failed.detail;
      EXPECT_EQ(failed.failure, DecodeFailure::kNoDecoderRunning);
      EXPECT_TRUE(failed.noDecoder);
      EXPECT_EQ(failed.detail, "its decoders fail on every picture, a sound one too");
    }
    if (c.shown != nullptr) {
      const DecodeResult shown = service.Decode(ImageJob(DecodeMode::kImage, c.shownType, *c.shown), nullptr);
      EXPECT_EQ(shown.failure, DecodeFailure::kNone) << shown.detail;
    }
  }
}

}  // namespace
}  // namespace preview
