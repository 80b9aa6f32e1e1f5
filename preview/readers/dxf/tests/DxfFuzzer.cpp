// The DXF entity reader and the fit of its extents over arbitrary text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "DxfDrawing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  preview::LooksLikeDxfWithHeader(data, size);
  preview::DxfDrawing drawing;
  preview::ReadDxfDrawing(std::string_view(reinterpret_cast<const char*>(data), size), drawing);
  preview::DxfViewProperties view = preview::FitExtents(drawing.Extents, 640, 480);
  preview::ZoomAboutCentre(view, 1.5);
  preview::PanByPixels(view, 3, -7);

  // Within small bounds and a small budget; what is kept reads back the same.
  uint64_t charged = 0;
  preview::DxfLimits limits{500, 2000, 4, [&](uint64_t bytes) {
                              charged += bytes;
                              return charged <= 64 * 1024;
                            }};
  preview::DxfDrawing kept, again;
  if (preview::ReadDxfDrawing(std::string_view(reinterpret_cast<const char*>(data), size), kept, limits).Status !=
      preview::DxfReadStatus::Ok)
    return 0;
  if (kept.Entities.size() > 500) std::abort();
  if (preview::ReadDxfDrawing(preview::WriteDxfDrawing(kept), again).Status != preview::DxfReadStatus::Ok ||
      again.Entities.size() != kept.Entities.size())
    std::abort();
  return 0;
}
