// Sound pictures the program makes itself, to test a decoder with before a picture
// that made two decoders fall is called damaged. A decoder broken for one kind of
// picture, or for large files, decodes a small BMP all the same; so the sound
// picture is of the fallen picture's own kind (JPEG, PNG, else BMP), of its size in
// pixels (within what the job may hand back) and of at least as many bytes (a
// comment or a private chunk fills them). Its pixels are blocks of colours known
// here, so the decoder's answer is checked, size and pixels: a decoder that calls
// it damaged, or answers anything else, is broken, and the picture is not damaged.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "DecodeProtocol.h"

namespace preview {

enum class SoundPictureKind { kBmp, kJpeg, kPng };

struct SoundPicture {
  SoundPictureKind kind = SoundPictureKind::kBmp;
  int imageType = 1;  // the image views' format number (ImageFormat.h)
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> bytes;
};

// The kind of the picture: by its first bytes, else by the image views' format
// number `imageType` (0 where none is known).
SoundPictureKind SoundPictureKindOf(std::span<const std::uint8_t> picture, int imageType);

// A sound picture like `picture`: of its kind, of its size in pixels as its header
// tells (else 64 x 64), no larger than `mostPixelBytes` as 32-bit pixels and 2048
// pixels a side, and of at least its bytes (up to `mostBytes`).
SoundPicture SoundPictureLike(std::span<const std::uint8_t> picture, int imageType, std::uint64_t mostPixelBytes,
                              std::uint64_t mostBytes);

// Whether `pixels` (top-down rows of blue, green, red, unused) are the sound picture.
bool ShowsSoundPicture(const SoundPicture& sound, std::uint32_t width, std::uint32_t height,
                       const std::uint32_t* pixels);

}  // namespace preview
