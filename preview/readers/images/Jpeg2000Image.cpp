#include "Jpeg2000Image.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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

// A component's samples as 8-bit values, row by row at the picture's positions:
// the sample each pixel takes (subsampled components repeat theirs) scaled to
// 0..255, read through a table for precisions up to 16 bits.
class ComponentScaler {
 public:
  ComponentScaler(const opj_image_comp_t& component, uint32_t width) : component_(component) {
    columns_.resize(width);
    for (uint32_t x = 0; x < width; ++x) columns_[x] = std::min(x / component.dx, component.w - 1);
    top_ = (int64_t{1} << component.prec) - 1;
    offset_ = component.sgnd ? int64_t{1} << (component.prec - 1) : 0;
    if (component.prec <= 16) {
      table_.resize(static_cast<size_t>(top_) + 1);
      for (int64_t v = 0; v <= top_; ++v) table_[static_cast<size_t>(v)] = static_cast<uint8_t>((v * 255 + top_ / 2) / top_);
    }
  }
  // The row of samples the picture's row y takes.
  const OPJ_INT32* Row(uint32_t y) const {
    return component_.data + static_cast<size_t>(std::min(y / component_.dy, component_.h - 1)) * component_.w;
  }
  uint32_t Sample(const OPJ_INT32* row, uint32_t x) const {
    const int64_t value = std::clamp<int64_t>(int64_t{row[columns_[x]]} + offset_, 0, top_);
    return table_.empty() ? static_cast<uint32_t>((value * 255 + top_ / 2) / top_) : table_[static_cast<size_t>(value)];
  }

 private:
  const opj_image_comp_t& component_;
  std::vector<uint32_t> columns_;
  std::vector<uint8_t> table_;
  int64_t top_ = 1, offset_ = 0;
};

// The decode itself, within the budget that DecodeJpeg2000 holds around it.
RasterResult DecodeJpeg2000Within(Jpeg2000MemoryBudget& budget, OPJ_CODEC_FORMAT format, const uint8_t* data,
                                  size_t size, RasterImage& image, uint32_t& reduced) {
  // What the main header claims is checked before the library reads it.
  const std::optional<Jpeg2000Header> claimed = ReadJpeg2000Header(data, size, kJpeg2000MaxComponents);
  if (!claimed) return RasterResult::kTruncatedHeader;
  if (static_cast<uint64_t>(claimed->Width()) * claimed->Height() > kJpeg2000MaxPixels) return RasterResult::kBadSize;
  if (claimed->claimedComponents > kJpeg2000MaxComponents) return RasterResult::kUnsupportedLayout;
  if (claimed->tiles > kJpeg2000MaxTiles) return RasterResult::kBadSize;
  // The fewest resolutions left out with which the decode fits its time and memory.
  const uint32_t reducible = std::min(Jpeg2000LeastLevels(*claimed), kJpeg2000MaxReduce);
  // A decode that would not fit in memory at any resolution is too large; one that
  // would, but not in time, takes too long.
  std::optional<uint32_t> reduce;
  bool fits = false;
  for (uint32_t r = 0; r <= reducible && !reduce; ++r) {
    if (Jpeg2000DecodeBytes(*claimed, r) > budget.Limit()) continue;
    fits = true;
    if (Jpeg2000DecodeWork(*claimed, r) <= kJpeg2000MaxDecodeWork) reduce = r;
  }
  if (!reduce) return fits ? RasterResult::kTooMuchWork : RasterResult::kBadSize;
  reduced = *reduce;

  Jpeg2000Source source{data, size, 0};
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
  // Past the budget: the library gave up because it was refused memory.
  const auto failed = [&budget](RasterResult otherwise) {
    if (budget.TooManyBlocks()) return RasterResult::kTooMuchWork;
    return budget.Exceeded() ? RasterResult::kBadSize : otherwise;
  };
  if (!stream || !codec) return failed(RasterResult::kDamagedData);
  // No threads of the library's own (OPJ_NUM_THREADS may ask for them): blocks they
  // took would not be counted, and what a decode takes would depend on the machine.
  opj_codec_set_threads(codec.get(), 0);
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
  parameters.cp_reduce = reduced;
  if (!opj_setup_decoder(codec.get(), &parameters)) return failed(RasterResult::kDamagedData);
  opj_image_t* header = nullptr;
  if (!opj_read_header(stream.get(), codec.get(), &header)) {
    opj_image_destroy(header);
    return failed(RasterResult::kTruncatedHeader);
  }
  std::unique_ptr<opj_image_t, ImageDeleter> decoded(header);
  if (decoded->x1 <= decoded->x0 || decoded->y1 <= decoded->y0) return RasterResult::kBadSize;
  if (static_cast<uint64_t>(decoded->x1 - decoded->x0) * (decoded->y1 - decoded->y0) > kJpeg2000MaxPixels)
    return RasterResult::kBadSize;
  // With resolutions left out every side is halved as often.
  const auto reducedSide = [&](uint32_t from, uint32_t to) {
    const uint64_t step = uint64_t{1} << reduced;
    return static_cast<uint32_t>((to + step - 1) / step - (from + step - 1) / step);
  };
  const uint32_t width = reducedSide(decoded->x0, decoded->x1);
  const uint32_t height = reducedSide(decoded->y0, decoded->y1);
  if (width == 0 || height == 0) return RasterResult::kBadSize;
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
  const ComponentScaler red(decoded->comps[0], width);
  std::optional<ComponentScaler> green, blue;
  if (used == 3) green.emplace(decoded->comps[1], width), blue.emplace(decoded->comps[2], width);
  for (uint32_t y = 0; y < height; ++y) {
    uint32_t* out = image.pixels.data() + static_cast<size_t>(y) * width;
    const OPJ_INT32* redRow = red.Row(y);
    if (used == 3) {
      const OPJ_INT32 *greenRow = green->Row(y), *blueRow = blue->Row(y);
      for (uint32_t x = 0; x < width; ++x)
        out[x] = (red.Sample(redRow, x) << 16) | (green->Sample(greenRow, x) << 8) | blue->Sample(blueRow, x);
    } else {
      for (uint32_t x = 0; x < width; ++x) out[x] = red.Sample(redRow, x) * 0x010101u;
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
    Jpeg2000MemoryBudget budget(memory != nullptr ? memory->limit : kJpeg2000MaxDecodeBytes, kJpeg2000MaxBlocks);
    uint32_t reduced = 0;
    result = DecodeJpeg2000Within(budget, format, data, size, image, reduced);
    if (memory != nullptr) {
      memory->peak = budget.Peak();
      memory->blocks = budget.Blocks();
      memory->reduced = result == RasterResult::kOk ? reduced : 0;
    }
  }
  if (result != RasterResult::kOk) image = RasterImage{};
  return result;
}

}  // namespace preview
