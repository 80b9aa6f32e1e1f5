// Pictures' headers over arbitrary bytes: as a whole file and as a bitmap without
// its file header.
#include <cstdint>
#include <span>

#include "PictureHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  if (const auto header = preview::ReadPictureHeader(bytes)) (void)header->PictureLoaderBytes();
  (void)preview::ReadBitmapInfoHeader(bytes);
  (void)preview::ReadTargaHeader(bytes);
  return 0;
}
