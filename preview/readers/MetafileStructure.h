#pragma once
// Whether the bytes of an ".emf" file are a whole enhanced metafile: a header
// with its signature and a frame of some size, then a chain of records that ends
// with the end-of-file record where the header says the file ends. A damaged
// metafile can still load as a picture that draws nothing at all; the preview
// calls it damaged instead of showing an empty pane. The same of a Windows
// metafile, as documents hold them (or as files, after their placeable header).

#include <cstdint>
#include <span>
#include <string>

namespace preview {

// The first defect found, in words for the user; empty for a whole metafile.
std::string EnhancedMetafileDefect(std::span<const uint8_t> bytes);

// The bytes a Windows metafile's placeable header takes (22), or 0 without one.
uint64_t PlaceableHeaderBytes(std::span<const uint8_t> bytes);
std::string WindowsMetafileDefect(std::span<const uint8_t> bytes);

}  // namespace preview
