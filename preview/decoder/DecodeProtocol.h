// What the program and its picture decoder (PelmoPictureDecoder.exe, a process of
// its own for each picture) hand each other through two shared sections: the
// program writes the request and the picture's bytes into the first, the decoder
// writes its answer and the 32-bit pixels into the second. The decoder runs code
// that cannot be interrupted (the system's imaging component and picture loader,
// OpenJPEG) over bytes from a damaged or hostile disk, so it is a process the
// program can end at any moment: at its deadline, past its memory, or when the
// user leaves the preview.
#pragma once

#include <cstdint>

namespace preview {

// Why a picture gave no pixels.
enum class DecodeFailure : std::uint32_t {
  kNone = 0,
  kDamaged,      // the bytes are no picture that decodes
  kNoDecoder,    // this machine has no decoder for the format
  kTooLarge,     // more than the preview may hold (a header's claim, or measured)
  kTooMuchWork,  // more time than the preview may wait (foreseen, or the deadline)
};

// What the decoder is asked to do with the bytes.
enum class DecodeMode : std::uint32_t {
  kImage = 1,        // an image file of the image views, by its format number
  kPagePicture = 2,  // a page's picture, through the system's picture loader
};

constexpr std::uint32_t kDecodeRequestMagic = 0x50444331;  // "PDC1"

// At the start of the request section; the picture's bytes follow at kDecodeInputAt.
struct DecodeRequest {
  std::uint32_t magic;
  DecodeMode mode;
  std::int32_t imageType;      // the image views' format number (kImage)
  std::uint32_t parentProcessId;
  std::uint64_t inputBytes;    // the picture's bytes that follow
  std::uint64_t mostPixelBytes;   // the room for the pixels in the answer section
  std::uint64_t mostMemoryBytes;  // the decoder's own budget for what headers claim
  std::uint32_t milliseconds;     // the deadline, after which the decoder is ended
  std::uint32_t reserved;
};

// At the start of the answer section; the pixels follow at kDecodePixelsAt.
struct DecodeAnswer {
  std::uint32_t finished;  // 1 once the rest is written
  DecodeFailure failure;
  std::uint32_t width, height;  // of the pixels handed back (kNone)
  std::uint32_t leftOut;        // 1 when part of the picture was left out (scaled down)
};

constexpr std::uint64_t kDecodeInputAt = 4096;
// A view of a section starts at a multiple of the allocation granularity.
constexpr std::uint64_t kDecodePixelsAt = 65536;

}  // namespace preview
