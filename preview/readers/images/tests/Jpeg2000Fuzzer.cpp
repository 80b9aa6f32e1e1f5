// JPEG 2000 decoding of any bytes, file format and codestream.
#include "Jpeg2000Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  preview::RasterImage image;
  preview::DecodeJpeg2000(data, size, image);
  return 0;
}
