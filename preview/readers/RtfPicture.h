#pragma once
// The pictures of an RTF document, as a rich edit decodes them: a picture group
// ({\pict ...}) of a few bytes may hold a PNG header promising gigapixels or a
// run-length bitmap of any size, and the control decodes it whole while the
// document streams in. What each takes is measured from the picture's own header
// before the document is handed over, so that one past the budget is left out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace preview {

// The group that opens at `open` (a '{'), to its closing brace; to the document's
// end when it is not closed. Escaped braces and binary data (\binN) are passed over.
std::string_view RtfGroupAt(std::string_view rtf, size_t open);

// Whether the group opening at `open` is a picture: "{\pict".
bool IsRtfPictureGroup(std::string_view rtf, size_t open);

// What a rich edit takes to show the picture of a picture group: what loading it
// takes, measured from its own header (PNG and JPEG blips, device-independent
// bitmaps) or its size words (device-dependent bitmaps); nothing for metafiles,
// drawn from their records, nor for kinds the control does not show. Nothing at
// all (no value) for a picture whose header does not tell its size.
std::optional<uint64_t> RtfPictureBytes(std::string_view group);

}  // namespace preview
