#pragma once
// The pictures of an RTF document ({\pict ...} groups): a group of a few bytes may
// hold a PNG header promising gigapixels, a metafile stretching a run-length bitmap
// of 7000 x 7000, or a record the system's player reads past. A rich edit decodes
// whatever it is given while the document streams in, on the window's thread and
// inside the program; so the preview reads each group here (its kind, its data,
// the sizes it asks for) and gives the rich edit a bitmap decoded elsewhere in its
// place (RtfPictureRewrite.h), or nothing.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace preview {

// The group that opens at `open` (a '{'), to its closing brace; to the document's
// end when it is not closed. Escaped braces and binary data (\binN) are passed over.
std::string_view RtfGroupAt(std::string_view rtf, size_t open);

// Whether the group opening at `open` is a picture: "{\pict".
bool IsRtfPictureGroup(std::string_view rtf, size_t open);

enum class RtfPictureKind {
  kNone,  // no data, or a kind a rich edit does not show (QuickDraw, OS/2 metafiles)
  kPng,
  kJpeg,
  kEnhancedMetafile,
  kWindowsMetafile,
  kDeviceIndependentBitmap,  // a packed bitmap: its header, colours and bits
  kDeviceDependentBitmap,    // bits of a device's format, sized by words of the group
};

// A picture group as read: its kind, its data (from hexadecimal digits or binary
// data, at the group's own level), and the sizes its words ask for.
struct RtfPictureContent {
  RtfPictureKind kind = RtfPictureKind::kNone;
  std::vector<uint8_t> data;
  // \picw, \pich: pixels of a bitmap, hundredths of a millimetre of a metafile.
  int64_t width = 0, height = 0;
  // \picwgoal, \pichgoal: the size it is shown at, in twips; 0 when not given.
  int64_t goalWidth = 0, goalHeight = 0;
  // \picscalex, \picscaley: percent.
  int64_t scaleX = 100, scaleY = 100;
};

RtfPictureContent ReadRtfPicture(std::string_view group);

}  // namespace preview
