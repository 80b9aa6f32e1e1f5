// Icons, cursors, metafiles and whatever else the system's picture loader reads
// (also a page's pictures), drawn in the decoder's process into the pixels the picture view shows: a
// transparent picture (icons, metafiles) through pixels no larger than the
// rectangle the view stretches it onto, an opaque one at its own size, as far as
// the view shows it. Nothing of such a picture is loaded or played in the program.
//
// A metafile is checked whole first (MetafileStructure.h), played from its bounded
// copy (BoundedMetafile.h) record by record against a clock: the records that do
// not play within it are left out, and so said.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <windows.h>

#include "PictureBytesDecoder.h"
#include "RtfPictureRewrite.h"

namespace preview {

// Where the view draws the picture, in pixels at the screen's pixels an inch.
struct DrawnPictureRequest {
  std::int32_t fitWidth = 0, fitHeight = 0;    // a transparent picture is stretched onto this
  std::int32_t clipWidth = 0, clipHeight = 0;  // an opaque one is drawn at its size as far as this
  std::int32_t dpiX = 96, dpiY = 96;
  std::uint32_t milliseconds = 0;  // the job's deadline: what is played is left out well before
};

// HIMETRIC units (hundredths of a millimetre) to pixels, rounded half up.
int HimetricToPixels(int himetric, int pixelsPerInch);

// The picture drawn on white, its pixels taking at most `room` bytes. COM is joined
// by the caller.
DecodedPicture DecodeDrawnPicture(std::span<const std::uint8_t> bytes, const DrawnPictureRequest& request,
                                  const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room);

// A picture of a document drawn on white over exactly `size`: a picture file
// through the imaging component, an enhanced or Windows metafile from its bounded
// copy, record by record against the clock (a record left out marks the picture so).
DecodedPicture DecodeDocumentPicture(std::span<const std::uint8_t> bytes, RtfPictureDecode::Source source, SIZE size,
                                     std::uint32_t milliseconds, const std::shared_ptr<PreviewBudget>& budget,
                                     std::uint64_t room);

// A page's picture on white, no larger than the box `shown` the page shows it in (a
// side of 0 follows its proportions, both 0 is its own size, at 96 pixels an inch):
// photos and bitmaps decoded by the imaging component and averaged down, metafiles
// from their bounded copies within a share of `milliseconds`, the rest (icons)
// drawn by the system's picture loader at that size.
DecodedPicture DecodePagePicture(std::span<const std::uint8_t> bytes, SIZE shown,
                                 const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room,
                                 std::uint32_t milliseconds);

}  // namespace preview
