#pragma once
// Decodes the composite image of a Photoshop document (the merged image data at
// the end of the file) into 24-bit pixels. Layers, masks and the thumbnail are read
// past. The view turns the pixels into a bitmap and stretches it over its area.
// Given a gate, the decode asks it at every step of its loops (a run of a
// run-length row, a row of a channel, a row of pixels) and ends when it says so.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "WorkGate.h"

namespace preview {

enum PsdResult : int32_t {
  kPsdOk = 0,
  kPsdCannotOpen = -1,
  kPsdBadHeader = -2,
  kPsdBadColourData = -3,
  kPsdBadResources = -4,
  kPsdBadImageData = -6,
  kPsdNoBitmap = -9,
  kPsdZipCompression = -10,
  kPsdZipPredictionCompression = -11,
  kPsdUnknownCompression = -12,
  kPsdTooLarge = -13,
  kPsdEnded = -14,  // the gate ended the decode (stopped, its deadline, the memory measured)
};

enum PsdColourMode : int16_t {
  kPsdBitmap = 0, kPsdGreyscale = 1, kPsdIndexed = 2, kPsdRgb = 3, kPsdCmyk = 4,
  kPsdMultichannel = 7, kPsdDuotone = 8, kPsdLab = 9,
};

struct PsdRgb {
  uint8_t red, green, blue;
  bool operator==(const PsdRgb&) const = default;
};

class CPsdDecoder {
 public:
  // All one decode holds at once, whatever the header claims: the samples as stored
  // and the pixels made from them (an 8192 x 8192 colour picture takes 384 MB).
  static constexpr uint64_t kMaxDecodeBytes = 512ull * 1024 * 1024;
  // The time one decode may take, in nanoseconds of an ordinary desktop machine as
  // the header foresees it: the samples stored, and the pixels made from them at a
  // cost that depends on the colour mode (a Lab pixel takes twenty times a grey
  // one). A picture that would take longer is made from every second, third ...
  // pixel of every second, third ... row, so that it keeps to the bound: the view
  // stretches it over a few hundred pixels anyway. A header of 44 bytes foresaw
  // seconds.
  static constexpr uint64_t kMaxDecodeWork = 150'000'000;

  // Bounds for the next decodes (the preview gives what its budget has left).
  void SetLimits(uint64_t maxBytes, uint64_t maxWork) { maxBytes_ = maxBytes, maxWork_ = maxWork; }

  int32_t Load(const std::filesystem::path& path, WorkGate* gate = nullptr);
  // Decodes a document held in memory (what Load does after reading the file).
  int32_t Decode(const uint8_t* bytes, uint64_t size, WorkGate* gate = nullptr);

  // The picture, rows from the top, width x height pixels; empty when there is none.
  // Made from every Step()-th pixel of the document's every Step()-th row.
  bool HasPicture() const { return !pixels_.empty(); }
  const std::vector<PsdRgb>& Pixels() const { return pixels_; }
  uint32_t Width() const { return (width_ + step_ - 1) / step_; }
  uint32_t Height() const { return (height_ + step_ - 1) / step_; }
  uint32_t Step() const { return step_; }
  // Pixels per metre for the bitmap: 3780 unless the document gives its resolution.
  int32_t PixelsPerMetreX() const { return hasResolution_ ? 10000 * resolutionX_ / 254 : 3780; }
  int32_t PixelsPerMetreY() const { return hasResolution_ ? 10000 * resolutionY_ / 254 : 3780; }
  int32_t LastResult() const { return result_; }
  // The most memory the last decode held at once for the picture: its colour data,
  // samples and pixels.
  uint64_t PeakBytes() const { return peakBytes_; }

  static PsdRgb LabToRgb(double l, double a, double b);

 private:
  class Input;
  void Reset();
  int32_t DecodeWithGate(const uint8_t* bytes, uint64_t size);
  int32_t ReadImageData(Input& in);
  bool ReadImageResources(Input& in);
  // False when the gate ended it.
  bool Convert(const std::vector<uint8_t>& planes, uint32_t bytesPerSample);
  bool GoOn() { return gate_ == nullptr || gate_->Continue(); }
  bool GateEnded() const { return gate_ != nullptr && gate_->Ended() != WorkEnd::kNone; }

  uint16_t channels_ = 0;
  uint32_t height_ = 0, width_ = 0;
  uint16_t depth_ = 0;
  int16_t mode_ = 0;
  std::vector<uint8_t> colourData_;
  int32_t indexedColours_ = -1;
  int32_t resolutionX_ = 0, resolutionY_ = 0;
  bool hasResolution_ = false;
  std::vector<PsdRgb> pixels_;
  uint32_t step_ = 1;
  int32_t result_ = 0;
  uint64_t peakBytes_ = 0;
  uint64_t maxBytes_ = kMaxDecodeBytes;
  uint64_t maxWork_ = kMaxDecodeWork;
  WorkGate* gate_ = nullptr;
};

}  // namespace preview
