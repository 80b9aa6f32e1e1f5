#include "CPsdDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ReaderFile.h"

namespace preview {

// Big-endian reads over the document's bytes; running past the end reads zeros
// and is remembered.
class CPsdDecoder::Input {
 public:
  Input(const uint8_t* bytes, uint64_t size) : bytes_(bytes), size_(size) {}
  bool AtEnd() const { return position_ >= size_; }
  bool Overran() const { return overran_; }
  uint64_t Position() const { return position_; }
  uint64_t Left() const { return position_ < size_ ? size_ - position_ : 0; }
  uint32_t BigEndian(unsigned width) {
    uint32_t value = 0;
    for (unsigned i = 0; i < width; ++i) value = (value << 8) | Byte();
    return value;
  }
  uint8_t Byte() {
    if (position_ >= size_) {
      overran_ = true;
      return 0;
    }
    return bytes_[position_++];
  }
  // Copies up to `count` bytes; returns how many there were.
  uint64_t Copy(uint8_t* target, uint64_t count) {
    const uint64_t n = std::min(count, Left());
    if (n > 0) std::memcpy(target, bytes_ + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }
  void Skip(uint64_t count) { position_ += std::min(count, Left()); }
  const uint8_t* Here() const { return bytes_ + position_; }

 private:
  const uint8_t* bytes_;
  uint64_t size_;
  uint64_t position_ = 0;
  bool overran_ = false;
};

namespace {

constexpr uint8_t kUnsetSample = 254;
constexpr uint64_t kMaxFileBytes = 1024ull * 1024 * 1024;
// Photoshop's own limits (large documents use another version).
constexpr uint32_t kMaxSide = 30000;
constexpr uint16_t kMaxChannels = 56;

uint8_t Clamp(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Nanoseconds per byte of image data read, per sample byte kept, and per pixel made
// and put into the view's bitmap, by colour mode; measured under Wine.
constexpr double kWorkPerInputByte = 4;
constexpr double kWorkPerKeptByte = 1;
constexpr double kWorkPerPixelCopied = 3;
double WorkPerPixel(int16_t mode) {
  switch (mode) {
    case kPsdCmyk:
    case kPsdMultichannel: return 25;
    case kPsdLab: return 75;
    case kPsdRgb: case kPsdIndexed: return 5;
    default: return 3;
  }
}

PsdRgb CmykToRgb(double c, double m, double y, double k) {
  auto one = [k](double v) { return Clamp(std::floor((1 - (k + (1 - k) * v)) * 255 + 0.5)); };
  return {one(c), one(m), one(y)};
}

// The samples kept of a document made at every step-th pixel of every step-th row:
// each channel's plane is offered in the document's order, as runs of one value
// or bytes copied, and only the bytes of kept samples are stored, plane by plane.
// Rows and columns passed over cost a jump each, not a byte each.
class KeptSamples {
 public:
  KeptSamples(uint32_t width, uint32_t height, uint32_t bytesPerSample, uint32_t channels, uint32_t step)
      : width_(width), b_(bytesPerSample), step_(step), keptWidth_((width + step - 1) / step),
        planeBytes_(uint64_t{keptWidth_} * ((height + step - 1) / step) * bytesPerSample),
        planes_(static_cast<size_t>(planeBytes_ * channels), kUnsetSample) {}

  // Bytes [from, from + count) of a channel's plane: copied from `source`, or all
  // `value` when there is none. A row passed over costs a jump, a kept row one
  // copy (every pixel kept) or a step per kept sample.
  void Offer(uint32_t channel, uint64_t from, uint64_t count, const uint8_t* source, uint8_t value) {
    const uint64_t rowBytes = uint64_t{width_} * b_;
    uint8_t* plane = planes_.data() + channel * planeBytes_;
    const uint64_t end = from + count;
    for (uint64_t q = from; q < end;) {
      const uint64_t row = q / rowBytes, rowStart = row * rowBytes;
      const uint64_t rowEnd = std::min(end, rowStart + rowBytes);
      if (row % step_ == 0) {
        uint8_t* kept = plane + (row / step_) * keptWidth_ * b_;
        if (step_ == 1) {
          if (source != nullptr)
            std::memcpy(kept + (q - rowStart), source + (q - from), static_cast<size_t>(rowEnd - q));
          else
            std::memset(kept + (q - rowStart), value, static_cast<size_t>(rowEnd - q));
        } else {
          // From the first byte of a kept sample at or after q, one sample every step.
          uint64_t column = (q - rowStart) / b_, inSample = (q - rowStart) % b_;
          if (column % step_ != 0) column = (column / step_ + 1) * step_, inSample = 0;
          for (uint64_t at = rowStart + column * b_ + inSample; at < rowEnd;) {
            kept[(column / step_) * b_ + inSample] = source != nullptr ? source[at - from] : value;
            if (++inSample < b_) {
              ++at;
            } else {
              inSample = 0;
              column += step_;
              at = rowStart + column * b_;
            }
          }
        }
      }
      q = rowEnd;
    }
  }
  const std::vector<uint8_t>& Planes() const { return planes_; }

 private:
  uint32_t width_, b_, step_, keptWidth_;
  uint64_t planeBytes_;
  std::vector<uint8_t> planes_;
};

}  // namespace

void CPsdDecoder::Reset() {
  channels_ = 0;
  height_ = width_ = 0;
  depth_ = 0;
  mode_ = 0;
  colourData_.clear();
  indexedColours_ = -1;
  resolutionX_ = resolutionY_ = 0;
  hasResolution_ = false;
  pixels_.clear();
  step_ = 1;
  peakBytes_ = 0;
}

int32_t CPsdDecoder::Load(const std::filesystem::path& path, WorkGate* gate) {
  std::vector<uint8_t> bytes;
  if (!ReadFileBytes(path, kMaxFileBytes, bytes)) {
    Reset();
    return result_ = kPsdCannotOpen;
  }
  return Decode(bytes.data(), bytes.size(), gate);
}

int32_t CPsdDecoder::Decode(const uint8_t* bytes, uint64_t size, WorkGate* gate) {
  Reset();
  gate_ = gate;
  result_ = DecodeWithGate(bytes, size);
  gate_ = nullptr;
  // A decode ended part way shows nothing of what it made.
  if (result_ == kPsdEnded) pixels_.clear();
  return result_;
}

int32_t CPsdDecoder::DecodeWithGate(const uint8_t* bytes, uint64_t size) {
  Input in(bytes, size);
  const uint32_t signature = in.BigEndian(4);
  const uint32_t version = in.BigEndian(2);
  bool reservedZero = true;
  for (int i = 0; i < 6; ++i) reservedZero = in.Byte() == 0 && reservedZero;
  channels_ = static_cast<uint16_t>(in.BigEndian(2));
  height_ = in.BigEndian(4);
  width_ = in.BigEndian(4);
  depth_ = static_cast<uint16_t>(in.BigEndian(2));
  mode_ = static_cast<int16_t>(in.BigEndian(2));
  if (in.Overran() || signature != 0x38425053 || version != 1 || !reservedZero) return kPsdBadHeader;
  if (channels_ < 1 || channels_ > kMaxChannels || width_ > kMaxSide || height_ > kMaxSide) {
    return kPsdBadHeader;
  }

  const uint32_t colourLength = in.BigEndian(4);
  if (in.Overran()) return kPsdBadColourData;
  if (colourLength > 0) {
    // A short read is not an error: a palette cut short keeps 254 where it ends.
    // Beyond a palette's length no more is held than the file has.
    const uint64_t held = colourLength <= 768 ? colourLength : std::min<uint64_t>(colourLength, in.Left());
    colourData_.assign(static_cast<size_t>(held), kUnsetSample);
    in.Copy(colourData_.data(), colourData_.size());
    in.Skip(colourLength - held);
  }
  if (!ReadImageResources(in)) return GateEnded() ? kPsdEnded : kPsdBadResources;
  in.Skip(in.BigEndian(4));  // layer and mask information
  return ReadImageData(in);
}

bool CPsdDecoder::ReadImageResources(Input& in) {
  const uint32_t sectionLength = in.BigEndian(4);
  if (in.Overran()) return false;
  const uint64_t start = in.Position();
  while (in.Position() - start < sectionLength && !in.AtEnd()) {
    if (!GoOn()) return false;
    if (in.BigEndian(4) != 0x3842494D) continue;  // "8BIM"; else the next four bytes
    const uint32_t id = in.BigEndian(2);
    const uint32_t nameLength = in.Byte();
    in.Skip(nameLength % 2 == 0 ? nameLength + 1 : nameLength);
    uint64_t dataSize = in.BigEndian(4);
    if (dataSize % 2 != 0) ++dataSize;
    const uint64_t used = in.Position() - start;
    if (used > sectionLength || dataSize > sectionLength - used) return false;
    const uint64_t dataStart = in.Position();
    if (id == 1005 && dataSize >= 16) {
      resolutionX_ = static_cast<int32_t>(in.BigEndian(2));
      in.Skip(6);
      resolutionY_ = static_cast<int32_t>(in.BigEndian(2));
      hasResolution_ = true;
    } else if (id == 1046 && dataSize >= 2) {
      indexedColours_ = static_cast<int32_t>(in.BigEndian(2));
    }
    // The block is consumed by its size, whatever of it was read.
    in.Skip(dataStart + dataSize - in.Position());
  }
  return !in.Overran() && in.Position() - start == sectionLength;
}

int32_t CPsdDecoder::ReadImageData(Input& in) {
  if (in.AtEnd()) return kPsdOk;
  const uint32_t compression = in.BigEndian(2);
  if (compression == 2) return kPsdZipCompression;
  if (compression == 3) return kPsdZipPredictionCompression;
  if (compression > 1) return kPsdUnknownCompression;
  if (depth_ != 8 && depth_ != 16) {
    // Raw bitmap-mode data is not read; any other depth makes no bitmap.
    return compression == 0 && mode_ == kPsdBitmap ? kPsdOk : kPsdNoBitmap;
  }
  const uint32_t b = depth_ / 8;
  const uint64_t pixels = static_cast<uint64_t>(width_) * height_;
  const uint64_t planeBytes = pixels * b;
  const uint64_t total = planeBytes * channels_;
  // Every step-th pixel of every step-th row, the fewest that keep to the time bound.
  const auto made = [&](uint64_t step) {
    return ((width_ + step - 1) / step) * ((height_ + step - 1) / step);
  };
  const auto work = [&](uint64_t step) {
    return static_cast<double>(in.Left()) * kWorkPerInputByte +
           static_cast<double>(made(step)) *
               (channels_ * b * kWorkPerKeptByte + WorkPerPixel(mode_) + kWorkPerPixelCopied);
  };
  uint64_t step = 1;
  while (step < std::max<uint64_t>(1, std::max(width_, height_)) && work(step) > static_cast<double>(maxWork_)) ++step;
  if (work(step) > static_cast<double>(maxWork_)) return kPsdTooLarge;
  // The samples kept and the pixels are held together while the one becomes the other.
  const uint64_t held = colourData_.size() + made(step) * (channels_ * b + sizeof(PsdRgb));
  if (held > maxBytes_) return kPsdTooLarge;
  if (compression == 0) {
    switch (mode_) {
      case kPsdGreyscale: case kPsdDuotone: case kPsdIndexed: case kPsdCmyk: break;
      case kPsdRgb: case kPsdLab:
        // Three colour channels; further (alpha) channels are read and not shown.
        if (channels_ < 3) return kPsdOk;
        break;
      default:
        return kPsdOk;  // raw data of other modes is not read
    }
    // Raw data that ends early gives no picture.
    if (in.Left() < total) return kPsdOk;
  }
  if (width_ == 0 || height_ == 0) return kPsdNoBitmap;

  // The samples are kept plane by plane (as stored), so the conversion reads
  // every channel at the same pixel whatever the mode.
  KeptSamples kept(width_, height_, b, channels_, static_cast<uint32_t>(step));
  peakBytes_ = colourData_.size() + kept.Planes().size();
  if (!GoOn()) return kPsdEnded;
  const uint64_t rowBytes = uint64_t{width_} * b;
  if (compression == 0) {
    for (uint32_t channel = 0; channel < channels_; ++channel) {
      for (uint64_t row = 0; row < height_; ++row) {
        if (!GoOn()) return kPsdEnded;
        kept.Offer(channel, row * rowBytes, rowBytes, in.Here(), 0);
        in.Skip(rowBytes);
      }
    }
  } else {
    in.Skip(2ull * channels_ * height_);  // the row byte counts
    for (uint32_t channel = 0; channel < channels_; ++channel) {
      uint64_t produced = 0;
      // Each channel is one PackBits stream; samples the input does not reach stay 254.
      while (produced < planeBytes && !in.AtEnd()) {
        // A run is at most 128 samples: asked once a run, the gate looks at the
        // clock and the memory once in many runs.
        if (!GoOn()) return kPsdEnded;
        const uint8_t control = in.Byte();
        if (control < 128) {
          const uint64_t n = std::min<uint64_t>(control + 1u, planeBytes - produced);
          const uint64_t got = std::min(n, in.Left());
          kept.Offer(channel, produced, got, in.Here(), 0);
          in.Skip(got);
          produced += got;
          in.Skip(control + 1u - n);
        } else if (control > 128) {
          const uint64_t n = std::min<uint64_t>(257u - control, planeBytes - produced);
          if (in.AtEnd()) break;
          const uint8_t value = in.Byte();
          kept.Offer(channel, produced, n, nullptr, value);
          produced += n;
        }
      }
    }
  }
  step_ = static_cast<uint32_t>(step);
  pixels_.assign(static_cast<size_t>(made(step)), PsdRgb{255, 255, 255});
  peakBytes_ = colourData_.size() + kept.Planes().size() + pixels_.size() * sizeof(PsdRgb);
  return Convert(kept.Planes(), b) ? kPsdOk : kPsdEnded;
}

bool CPsdDecoder::Convert(const std::vector<uint8_t>& planes, uint32_t b) {
  // The planes hold the kept samples only, in the picture's order.
  const uint64_t planeBytes = pixels_.size() * b;
  const double range = std::ldexp(1.0, depth_);  // 256 for 8-bit samples, not 255
  auto sample = [&](uint32_t channel, uint64_t p) -> uint32_t {
    const uint8_t* at = planes.data() + channel * planeBytes + p * b;
    return b == 2 ? static_cast<uint32_t>((at[0] << 8) | at[1]) : at[0];
  };
  auto upper = [&](uint32_t channel, uint64_t p) { return planes[channel * planeBytes + p * b]; };
  const uint64_t rowPixels = std::max<uint64_t>(1, Width());
  for (uint64_t p = 0, rowLeft = 0; p < pixels_.size(); ++p, --rowLeft) {
    if (rowLeft == 0) {
      if (!GoOn()) return false;
      rowLeft = rowPixels;
    }
    PsdRgb& pixel = pixels_[p];
    switch (mode_) {
      case kPsdGreyscale:
      case kPsdDuotone: {
        const uint8_t grey = upper(0, p);
        pixel = {grey, grey, grey};
        break;
      }
      case kPsdIndexed:
        if (colourData_.size() != 768 || indexedColours_ <= 0) return true;
        pixel = {colourData_[upper(0, p)], colourData_[upper(0, p) + 256u], colourData_[upper(0, p) + 512u]};
        break;
      case kPsdRgb:
        if (channels_ < 3) return true;
        pixel = {upper(0, p), upper(1, p), upper(2, p)};
        break;
      case kPsdCmyk:
      case kPsdMultichannel: {
        if (channels_ < 3) return true;
        const double k = channels_ >= 4 ? 1 - sample(3, p) / range : 0;
        pixel = CmykToRgb(1 - sample(0, p) / range, 1 - sample(1, p) / range, 1 - sample(2, p) / range, k);
        break;
      }
      case kPsdLab: {
        if (channels_ < 3) return true;
        const double l = std::trunc(sample(0, p) / (range * 0.01));
        const double a = std::trunc(sample(1, p) / (range / 256) - 128);
        const double bb = std::trunc(sample(2, p) / (range / 256) - 128);
        pixel = LabToRgb(l, a, bb);
        break;
      }
      default:
        return true;
    }
  }
  return true;
}

PsdRgb CPsdDecoder::LabToRgb(double l, double a, double b) {
  double fy = (l + 16) / 116, fx = fy + a * 0.002, fz = fy - b * 0.005;
  auto f = [](double t) { return t * t * t > 0.008856 ? t * t * t : (t - 16.0 / 116) / 7.787; };
  const double x = f(fx) * 95.047 * 0.01, y = f(fy) * 100 * 0.01, z = f(fz) * 108.883 * 0.01;
  auto gamma = [](double v) {
    v = v > 0.0031308 ? 1.055 * std::pow(v, 1 / 2.4) - 0.055 : 12.92 * v;
    return Clamp(std::trunc(v * 256));
  };
  return {gamma(3.2406 * x - 1.5372 * y - 0.4986 * z), gamma(-0.9689 * x + 1.8758 * y + 0.0415 * z),
          gamma(0.0557 * x - 0.2040 * y + 1.0570 * z)};
}

}  // namespace preview
