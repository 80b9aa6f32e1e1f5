#include "Jpeg2000Image.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "Jpeg2000Memory.h"
#include "Jpeg2000Header.h"

namespace preview {

namespace {

// The JP2 signature box: length 12, type "jP  ", content 0x0D0A870A.
constexpr uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
// A codestream opens with the SOC marker, then the SIZ marker.
constexpr uint8_t kCodestreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};

// The bytes OpenJPEG reads through its stream callbacks.
struct Jpeg2000Source {
  const uint8_t* data;
  size_t size;
  size_t position;
};

OPJ_SIZE_T ReadJpeg2000Bytes(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* source = static_cast<Jpeg2000Source*>(user);
  const size_t left = source->size - source->position;
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);  // the library's end-of-stream mark
  const size_t taken = std::min<size_t>(left, count);
  std::memcpy(buffer, source->data + source->position, taken);
  source->position += taken;
  return taken;
}

OPJ_OFF_T SkipJpeg2000Bytes(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<Jpeg2000Source*>(user);
  if (count < 0) {
    const size_t back = std::min<size_t>(source->position, static_cast<size_t>(-count));
    source->position -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  const size_t step = std::min<size_t>(source->size - source->position, static_cast<size_t>(count));
  source->position += step;
  return static_cast<OPJ_OFF_T>(step);
}

OPJ_BOOL SeekJpeg2000Bytes(OPJ_OFF_T offset, void* user) {
  auto* source = static_cast<Jpeg2000Source*>(user);
  if (offset < 0 || static_cast<uint64_t>(offset) > source->size) return OPJ_FALSE;
  source->position = static_cast<size_t>(offset);
  return OPJ_TRUE;
}

void IgnoreJpeg2000Message(const char*, void*) {}

struct CodecDeleter {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// One sample of a component at a picture position, scaled to 0..255.
uint32_t Jpeg2000Sample(const opj_image_comp_t& component, uint32_t x, uint32_t y) {
  const uint32_t column = std::min(x / component.dx, component.w - 1);
  const uint32_t row = std::min(y / component.dy, component.h - 1);
  int64_t value = component.data[static_cast<size_t>(row) * component.w + column];
  if (component.sgnd) value += int64_t{1} << (component.prec - 1);
  const int64_t top = (int64_t{1} << component.prec) - 1;
  value = std::clamp<int64_t>(value, 0, top);
  return static_cast<uint32_t>((value * 255 + top / 2) / top);
}

// The decode itself, within the budget that DecodeJpeg2000 holds around it.
RasterResult DecodeJpeg2000Within(Jpeg2000MemoryBudget& budget, OPJ_CODEC_FORMAT format, const uint8_t* data,
                                  size_t size, RasterImage& image) {
  // What the main header claims is checked before the library reads it.
  const std::optional<Jpeg2000Header> claimed = ReadJpeg2000Header(data, size, kJpeg2000MaxComponents);
  if (!claimed) return RasterResult::kTruncatedHeader;
  if (static_cast<uint64_t>(claimed->Width()) * claimed->Height() > kJpeg2000MaxPixels) return RasterResult::kBadSize;
  if (claimed->claimedComponents > kJpeg2000MaxComponents) return RasterResult::kUnsupportedLayout;
  if (claimed->tiles > kJpeg2000MaxTiles) return RasterResult::kBadSize;
  if (Jpeg2000DecodeBytes(*claimed) > budget.Limit()) return RasterResult::kBadSize;

  Jpeg2000Source source{data, size, 0};
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
  // Past the budget: the library gave up because it was refused memory.
  const auto failed = [&budget](RasterResult otherwise) {
    return budget.Exceeded() ? RasterResult::kBadSize : otherwise;
  };
  if (!stream || !codec) return failed(RasterResult::kDamagedData);
  opj_stream_set_user_data(stream.get(), &source, nullptr);
  opj_stream_set_user_data_length(stream.get(), size);
  opj_stream_set_read_function(stream.get(), ReadJpeg2000Bytes);
  opj_stream_set_skip_function(stream.get(), SkipJpeg2000Bytes);
  opj_stream_set_seek_function(stream.get(), SeekJpeg2000Bytes);
  opj_set_info_handler(codec.get(), IgnoreJpeg2000Message, nullptr);
  opj_set_warning_handler(codec.get(), IgnoreJpeg2000Message, nullptr);
  opj_set_error_handler(codec.get(), IgnoreJpeg2000Message, nullptr);

  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(codec.get(), &parameters)) return failed(RasterResult::kDamagedData);
  opj_image_t* header = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &header)) {
    opj_image_destroy(header);
    return failed(RasterResult::kTruncatedHeader);
  }
  std::unique_ptr<opj_image_t, ImageDeleter> decoded(header);
  if (decoded->x1 <= decoded->x0 || decoded->y1 <= decoded->y0) return RasterResult::kBadSize;
  const uint32_t width = decoded->x1 - decoded->x0;
  const uint32_t height = decoded->y1 - decoded->y0;
  if (static_cast<uint64_t>(width) * height > kJpeg2000MaxPixels) return RasterResult::kBadSize;
  if (decoded->numcomps == 0) return RasterResult::kUnsupportedLayout;

  if (!opj_decode(codec.get(), stream.get(), decoded.get()) || !opj_end_decompress(codec.get(), stream.get()))
    return failed(RasterResult::kDamagedData);

  // The components used: one grey, or red, green and blue; each must hold its
  // samples at a precision the scaling can take.
  const uint32_t used = decoded->numcomps >= 3 ? 3 : 1;
  for (uint32_t i = 0; i < used; ++i) {
    const opj_image_comp_t& component = decoded->comps[i];
    if (component.data == nullptr || component.w == 0 || component.h == 0 || component.dx == 0 ||
        component.dy == 0 || component.prec == 0 || component.prec > 31)
      return RasterResult::kUnsupportedLayout;
  }
  if (!budget.Reserve(static_cast<uint64_t>(width) * height * sizeof(uint32_t))) return RasterResult::kBadSize;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t red, green, blue;
      red = Jpeg2000Sample(decoded->comps[0], x, y);
      if (used == 3) {
        green = Jpeg2000Sample(decoded->comps[1], x, y);
        blue = Jpeg2000Sample(decoded->comps[2], x, y);
      } else {
        green = blue = red;
      }
      image.pixels[static_cast<size_t>(y) * width + x] = (red << 16) | (green << 8) | blue;
    }
  }
  return RasterResult::kOk;
}

}  // namespace

RasterResult DecodeJpeg2000(const uint8_t* data, size_t size, RasterImage& image, Jpeg2000MemoryUse* memory) {
  image = RasterImage{};
  OPJ_CODEC_FORMAT format;
  if (size >= sizeof(kJp2Signature) && std::memcmp(data, kJp2Signature, sizeof(kJp2Signature)) == 0)
    format = OPJ_CODEC_JP2;
  else if (size >= sizeof(kCodestreamStart) && std::memcmp(data, kCodestreamStart, sizeof(kCodestreamStart)) == 0)
    format = OPJ_CODEC_J2K;
  else
    return RasterResult::kBadSignature;
  RasterResult result;
  {
    Jpeg2000MemoryBudget budget(memory != nullptr ? memory->limit : kJpeg2000MaxDecodeBytes);
    result = DecodeJpeg2000Within(budget, format, data, size, image);
    if (memory != nullptr) memory->peak = budget.Peak();
  }
  if (result != RasterResult::kOk) image = RasterImage{};
  return result;
}

}  // namespace preview
