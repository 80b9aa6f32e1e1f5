#pragma once
// JPEG 2000 pictures for the image layer, decoded by OpenJPEG from bytes in
// memory: the JP2 file format (a box structure, ".jp2") and the bare codestream
// (".j2k", ".j2c", ".jpc"), told apart by their first bytes. Grey pictures (one or
// two components) and colour pictures (three or more, the first three red, green
// and blue) become the image layer's 32-bit pixels; samples of any precision are
// scaled to 8 bits.

#include <cstddef>
#include <cstdint>

#include "RasterImage.h"

namespace preview {

// Fewer pixels than the other decoders allow: the library keeps every sample of
// every component as a 32-bit number while it decodes.
constexpr uint64_t kJpeg2000MaxPixels = 16ull * 1024 * 1024;

// kBadSignature: neither a JP2 signature box nor a codestream's SOC and SIZ
// markers; kTruncatedHeader: the main header cannot be read; kBadSize: no pixels
// or more than the cap; kUnsupportedLayout: no components, or components without
// samples or of a precision the scaling cannot take; kDamagedData: the header
// reads but the picture data does not decode.
RasterResult DecodeJpeg2000(const uint8_t* data, size_t size, RasterImage& image);

}  // namespace preview
