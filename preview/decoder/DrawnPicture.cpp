#include "DrawnPicture.h"

#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "BoundedMetafile.h"
#include "FittedSize.h"
#include "ImageFormat.h"
#include "MetafileStructure.h"
#include "PictureHeader.h"
#include "PixelShrinker.h"
#include "SharedPixels.h"
#include "WorkGate.h"

namespace preview {

namespace {

// Why bytes that begin as no picture the preview knows give none.
constexpr char kNoKnownHeader[] = "it does not begin as any kind of picture the preview reads";
// The largest side of a page's picture that is drawn.
constexpr int kMostPagePictureSide = 16384;
// The share of a job's deadline a metafile's records may take to play: the rest is
// left out, well before the program would end the decoder.
constexpr std::uint32_t kPlayShare = 4;
// And the share its bounded copy may take to make.
constexpr std::uint32_t kBoundShare = 3;

// A 32-bit top-down bitmap of the given size, filled white, selected into a memory
// context; the pixels taken out of it and everything freed when it goes.
class WhiteCanvas {
 public:
  WhiteCanvas(int width, int height) : width_(width), height_(height) {
    const BITMAPINFO format = TopDownPixelsFormat(width, height);
    dc_ = ::CreateCompatibleDC(nullptr);
    bitmap_ = dc_ != nullptr ? ::CreateDIBSection(dc_, &format, DIB_RGB_COLORS, &bits_, nullptr, 0) : nullptr;
    if (bitmap_ == nullptr || bits_ == nullptr) return;
    old_ = ::SelectObject(dc_, bitmap_);
    const RECT all{0, 0, width, height};
    ::FillRect(dc_, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  ~WhiteCanvas() {
    if (old_ != nullptr) ::SelectObject(dc_, old_);
    if (bitmap_ != nullptr) ::DeleteObject(bitmap_);
    if (dc_ != nullptr) ::DeleteDC(dc_);
  }
  WhiteCanvas(const WhiteCanvas&) = delete;
  WhiteCanvas& operator=(const WhiteCanvas&) = delete;

  bool Made() const { return old_ != nullptr; }
  HDC Dc() const { return dc_; }
  // What was drawn, as the answer's pixels.
  DecodedPicture Taken() const {
    ::GdiFlush();
    DecodedPicture picture;
    const auto* from = static_cast<const std::uint32_t*>(bits_);
    picture.pixels.assign(from, from + static_cast<std::size_t>(width_) * height_);
    picture.width = static_cast<std::uint32_t>(width_);
    picture.height = static_cast<std::uint32_t>(height_);
    picture.failure = DecodeFailure::kNone;
    return picture;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// A picture the system's picture loader made of the bytes; released when it goes.
class LoadedPicture {
 public:
  // The loader decodes the whole picture into memory of its own before it answers:
  // a picture whose header does not tell what that takes is not handed to it, nor
  // one past the budget.
  static std::optional<LoadedPicture> Load(std::span<const std::uint8_t> bytes,
                                           const std::shared_ptr<PreviewBudget>& budget, DecodedPicture& failed) {
    failed = FailedPicture(DecodeFailure::kDamaged, kNoKnownHeader);
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return std::nullopt;
    const std::optional<PictureHeader> header = ReadPictureHeader(bytes);
    if (!header) return std::nullopt;
    BudgetCharge loading(budget, header->PictureLoaderBytes());
    HGLOBAL block = loading ? ::GlobalAlloc(GMEM_MOVEABLE, bytes.size()) : nullptr;
    if (block == nullptr) {
      failed = FailedPicture(DecodeFailure::kTooLarge);
      return std::nullopt;
    }
    if (void* memory = ::GlobalLock(block)) {
      std::copy(bytes.begin(), bytes.end(), static_cast<std::uint8_t*>(memory));
      ::GlobalUnlock(block);
    }
    IStream* stream = nullptr;
    IPicture* picture = nullptr;
    if (SUCCEEDED(::CreateStreamOnHGlobal(block, FALSE, &stream))) {
      ::OleLoadPicture(stream, static_cast<LONG>(bytes.size()), TRUE, IID_IPicture, reinterpret_cast<void**>(&picture));
      stream->Release();
    }
    ::GlobalFree(block);
    if (picture == nullptr) {
      failed = FailedPicture(DecodeFailure::kDamaged, "the system's picture loader cannot read it");
      return std::nullopt;
    }
    return LoadedPicture(picture, std::move(loading));
  }
  ~LoadedPicture() {
    if (picture_ != nullptr) picture_->Release();
  }
  LoadedPicture(LoadedPicture&& other) noexcept
      : picture_(std::exchange(other.picture_, nullptr)), charge_(std::move(other.charge_)) {}
  LoadedPicture& operator=(LoadedPicture&&) = delete;

  IPicture* operator->() const { return picture_; }
  OLE_XSIZE_HIMETRIC HimetricWidth() const {
    OLE_XSIZE_HIMETRIC width = 0;
    picture_->get_Width(&width);
    return width;
  }
  OLE_YSIZE_HIMETRIC HimetricHeight() const {
    OLE_YSIZE_HIMETRIC height = 0;
    picture_->get_Height(&height);
    return height;
  }
  // Drawn into the rectangle (0, 0, width, height) of the context; Render draws every
  // picture type (bitmaps, icons, metafiles) upside down in HIMETRIC.
  void Render(HDC dc, int width, int height) const {
    const OLE_XSIZE_HIMETRIC himetricWidth = HimetricWidth();
    const OLE_YSIZE_HIMETRIC himetricHeight = HimetricHeight();
    picture_->Render(dc, 0, 0, width, height, 0, himetricHeight, himetricWidth, -himetricHeight, nullptr);
  }

 private:
  LoadedPicture(IPicture* picture, BudgetCharge charge) : picture_(picture), charge_(std::move(charge)) {}
  IPicture* picture_;
  BudgetCharge charge_;
};

// What a picture of `size` drawn into a canvas of `canvas` makes: pixels charged to
// the budget and within the room, or why not.
DecodedPicture DrawOnWhite(const LoadedPicture& picture, SIZE canvas, SIZE size,
                           const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  const std::uint64_t bytesOfPixels = 4ull * static_cast<unsigned>(canvas.cx) * static_cast<unsigned>(canvas.cy);
  if (bytesOfPixels > room) return FailedPicture(DecodeFailure::kTooLarge);
  const BudgetCharge drawn(budget, bytesOfPixels);
  if (!drawn) return FailedPicture(DecodeFailure::kTooLarge);
  WhiteCanvas target(canvas.cx, canvas.cy);
  if (!target.Made()) return FailedPicture(DecodeFailure::kTooLarge);
  picture.Render(target.Dc(), size.cx, size.cy);
  return target.Taken();
}

struct MetafilePlay {
  std::chrono::steady_clock::time_point deadline;
  bool cut = false;
};

// Whether the next record may still be played: one that would end past the
// deadline is left out with the rest.
bool InTime(LPARAM parameter) {
  auto* play = reinterpret_cast<MetafilePlay*>(parameter);
  if (std::chrono::steady_clock::now() <= play->deadline) return true;
  play->cut = true;
  return false;
}

int CALLBACK PlayOneRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM parameter) {
  if (!InTime(parameter)) return 0;
  ::PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
  return 1;
}

int CALLBACK PlayOneWindowsRecord(HDC dc, HANDLETABLE* table, METARECORD* record, int objects, LPARAM parameter) {
  if (!InTime(parameter)) return 0;
  ::PlayMetaFileRecord(dc, table, record, static_cast<UINT>(objects));
  return 1;
}

// The bounded copy a whole metafile is played from, made within a share of the
// job's deadline, with what the copy, the system's metafile made of it and its
// records take charged; or why there is none.
std::optional<DecodedPicture> BoundForPlay(std::span<const std::uint8_t> bytes, bool enhanced,
                                           std::uint32_t milliseconds, const std::shared_ptr<PreviewBudget>& budget,
                                           BudgetCharge& copying, BoundedMetafile& bounded) {
  copying = BudgetCharge(budget, 3 * bytes.size());
  if (!copying) return FailedPicture(DecodeFailure::kTooLarge);
  WorkGate gate(std::chrono::milliseconds(milliseconds / kBoundShare));
  bounded = enhanced ? BoundMetafile(bytes, gate) : BoundWindowsMetafile(bytes, gate);
  if (bounded.ended != WorkEnd::kNone || bounded.bytes.empty()) return FailedPicture(DecodeFailure::kTooMuchWork);
  return std::nullopt;
}

// A canvas of `size`, charged to the budget and within the room.
DecodeFailure CanvasFits(SIZE size, const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room,
                                 BudgetCharge& drawn) {
  const std::uint64_t bytesOfPixels = 4ull * static_cast<unsigned>(size.cx) * static_cast<unsigned>(size.cy);
  drawn = BudgetCharge(budget, bytesOfPixels);
  return bytesOfPixels > room || !drawn ? DecodeFailure::kTooLarge : DecodeFailure::kNone;
}

// The pixels a picture of `own` size is drawn into for a room: its own size while
// it fits, else the largest in its proportions that does.
SIZE Fitted(std::int64_t ownWidth, std::int64_t ownHeight, std::int32_t roomWidth, std::int32_t roomHeight) {
  const FittedSize fitted = FitInRoom({ownWidth, ownHeight}, {roomWidth, roomHeight});
  return SIZE{static_cast<LONG>(fitted.width), static_cast<LONG>(fitted.height)};
}

// An enhanced metafile's bounded copy played over the whole canvas of `size`.
DecodedPicture PlayEnhanced(const BoundedMetafile& bounded, SIZE size, std::uint32_t milliseconds,
                            const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  HENHMETAFILE metafile = ::SetEnhMetaFileBits(static_cast<UINT>(bounded.bytes.size()), bounded.bytes.data());
  if (metafile == nullptr) return FailedPicture(DecodeFailure::kDamaged, "the system cannot read its records");
  BudgetCharge drawn;
  WhiteCanvas target(size.cx, size.cy);
  if (CanvasFits(size, budget, room, drawn) != DecodeFailure::kNone || !target.Made()) {
    ::DeleteEnhMetaFile(metafile);
    return FailedPicture(DecodeFailure::kTooLarge);
  }
  MetafilePlay play;
  play.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds / kPlayShare);
  const RECT all{0, 0, size.cx, size.cy};
  ::EnumEnhMetaFile(target.Dc(), metafile, PlayOneRecord, &play, &all);
  ::DeleteEnhMetaFile(metafile);
  DecodedPicture picture = target.Taken();
  picture.leftOut = bounded.Bounded() || play.cut;
  return picture;
}

// A Windows metafile, checked whole and bounded, played over the canvas of `size`:
// its window (set by its own records, else `window`, else the canvas's size) onto
// the whole canvas.
DecodedPicture DrawWindowsMetafile(std::span<const std::uint8_t> bytes, SIZE size, std::uint32_t milliseconds,
                                   const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room,
                                   const std::optional<RECT>& window = std::nullopt) {
  const std::string defect = WindowsMetafileDefect(bytes);
  if (!defect.empty()) return FailedPicture(DecodeFailure::kDamaged, defect);
  BudgetCharge copying;
  BoundedMetafile bounded;
  if (std::optional<DecodedPicture> failed = BoundForPlay(bytes, false, milliseconds, budget, copying, bounded))
    return std::move(*failed);
  const std::size_t placeable = static_cast<std::size_t>(PlaceableHeaderBytes(bounded.bytes));
  HMETAFILE metafile =
      ::SetMetaFileBitsEx(static_cast<UINT>(bounded.bytes.size() - placeable), bounded.bytes.data() + placeable);
  if (metafile == nullptr) return FailedPicture(DecodeFailure::kDamaged, "the system cannot read its records");
  BudgetCharge drawn;
  WhiteCanvas target(size.cx, size.cy);
  if (CanvasFits(size, budget, room, drawn) != DecodeFailure::kNone || !target.Made()) {
    ::DeleteMetaFile(metafile);
    return FailedPicture(DecodeFailure::kTooLarge);
  }
  ::SetMapMode(target.Dc(), MM_ANISOTROPIC);
  if (window) {
    ::SetWindowOrgEx(target.Dc(), window->left, window->top, nullptr);
    ::SetWindowExtEx(target.Dc(), window->right - window->left, window->bottom - window->top, nullptr);
  } else {
    ::SetWindowExtEx(target.Dc(), size.cx, size.cy, nullptr);
  }
  ::SetViewportExtEx(target.Dc(), size.cx, size.cy, nullptr);
  MetafilePlay play;
  play.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds / kPlayShare);
  ::EnumMetaFile(target.Dc(), metafile, PlayOneWindowsRecord, reinterpret_cast<LPARAM>(&play));
  ::DeleteMetaFile(metafile);
  DecodedPicture picture = target.Taken();
  picture.leftOut = bounded.Bounded() || play.cut;
  return picture;
}

// A placeable Windows metafile's bounding box, in its own units, and its units an
// inch; none when the box has no size.
std::optional<RECT> PlaceableBox(std::span<const std::uint8_t> bytes, int& unitsAnInch) {
  constexpr std::size_t kBoxAt = 6, kInchAt = 14, kPlaceableBytes = 22;
  if (PlaceableHeaderBytes(bytes) == 0 || bytes.size() < kPlaceableBytes) return std::nullopt;
  const auto field = [&](std::size_t at) { return static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8); };
  const RECT box{field(kBoxAt), field(kBoxAt + 2), field(kBoxAt + 4), field(kBoxAt + 6)};
  unitsAnInch = static_cast<std::uint16_t>(field(kInchAt));
  if (unitsAnInch == 0 || box.right <= box.left || box.bottom <= box.top) return std::nullopt;
  return box;
}

// A whole placeable Windows metafile, as a file or a page holds it: checked whole,
// bounded and played as a document's are (the system's picture loader would play
// it unchecked), its bounding box onto pixels no larger than `fit` (its own size at
// `dpiX` x `dpiY` when none is given).
DecodedPicture DrawPlaceableMetafile(std::span<const std::uint8_t> bytes, SIZE fit, int dpiX, int dpiY,
                                     std::uint32_t milliseconds, const std::shared_ptr<PreviewBudget>& budget,
                                     std::uint64_t room) {
  int unitsAnInch = 0;
  const std::optional<RECT> box = PlaceableBox(bytes, unitsAnInch);
  if (!box) return FailedPicture(DecodeFailure::kDamaged, "the picture has no size to show");
  const auto pixels = [&](LONG units, int dpi) {
    return static_cast<std::int32_t>((std::int64_t{units} * dpi + unitsAnInch / 2) / unitsAnInch);
  };
  const std::int32_t width = pixels(box->right - box->left, dpiX), height = pixels(box->bottom - box->top, dpiY);
  if (width <= 0 || height <= 0) return FailedPicture(DecodeFailure::kDamaged, "the picture has no size to show");
  const SIZE size = Fitted(width, height, fit.cx > 0 ? fit.cx : width, fit.cy > 0 ? fit.cy : height);
  DecodedPicture picture = DrawWindowsMetafile(bytes, size, milliseconds, budget, room, box);
  picture.transparent = true;
  picture.pictureWidth = width;
  picture.pictureHeight = height;
  return picture;
}

std::int32_t Field32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// An enhanced metafile: checked whole, bounded, then played record by record into
// pixels no larger than the rectangle the view stretches it onto.
DecodedPicture DrawMetafile(std::span<const std::uint8_t> bytes, const DrawnPictureRequest& request,
                            const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  // A damaged metafile may still play as a picture that draws nothing.
  const std::string defect = EnhancedMetafileDefect(bytes);
  if (!defect.empty()) return FailedPicture(DecodeFailure::kDamaged, defect);
  // The frame, in HIMETRIC units, gives the picture's size in pixels (a whole
  // metafile has its header, so the frame's four fields are there).
  DecodedPicture sized;
  sized.pictureWidth = HimetricToPixels(Field32(bytes, 32) - Field32(bytes, 24), request.dpiX);
  sized.pictureHeight = HimetricToPixels(Field32(bytes, 36) - Field32(bytes, 28), request.dpiY);
  if (sized.pictureWidth <= 0 || sized.pictureHeight <= 0)
    return FailedPicture(DecodeFailure::kDamaged, "the picture has no size to show");

  BudgetCharge copying;
  BoundedMetafile bounded;
  if (std::optional<DecodedPicture> failed = BoundForPlay(bytes, true, request.milliseconds, budget, copying, bounded))
    return std::move(*failed);
  const SIZE size = Fitted(sized.pictureWidth, sized.pictureHeight, request.fitWidth, request.fitHeight);
  DecodedPicture picture = PlayEnhanced(bounded, size, request.milliseconds, budget, room);
  picture.transparent = true;
  picture.pictureWidth = sized.pictureWidth;
  picture.pictureHeight = sized.pictureHeight;
  return picture;
}

// A picture file decoded by the imaging component the decoder keeps loaded, at most
// twice the canvas's pixels a side kept of it (every n-th pixel of every n-th row),
// then stretched onto the canvas.
// The image decoder's type for a photo or bitmap of that format; unknown for the
// rest (icons, metafiles), which the picture loader draws.
int RasterImageType(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng: return kImagePng;
    case PictureFormat::kJpeg: return kImageJpeg;
    case PictureFormat::kBmp: return kImageBmp;
    case PictureFormat::kGif: return kImageGif;
    default: return kImageUnknown;
  }
}

DecodedPicture DrawPictureFile(std::span<const std::uint8_t> bytes, SIZE size,
                               const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  const std::optional<PictureHeader> header = ReadPictureHeader(bytes);
  if (!header) return FailedPicture(DecodeFailure::kDamaged);
  const int type = RasterImageType(header->format);
  const std::uint64_t kept = 4ull * (2 * static_cast<unsigned>(size.cx)) * (2 * static_cast<unsigned>(size.cy));
  const DecodedPicture decoded = DecodeImageBytes(bytes, type, budget, kept);
  if (decoded.failure != DecodeFailure::kNone) return decoded;
  BudgetCharge drawn;
  WhiteCanvas target(size.cx, size.cy);
  if (CanvasFits(size, budget, room, drawn) != DecodeFailure::kNone || !target.Made())
    return FailedPicture(DecodeFailure::kTooLarge);
  const BITMAPINFO format = TopDownPixelsFormat(static_cast<int>(decoded.width), static_cast<int>(decoded.height));
  ::SetStretchBltMode(target.Dc(), HALFTONE);
  ::StretchDIBits(target.Dc(), 0, 0, size.cx, size.cy, 0, 0, static_cast<int>(decoded.width),
                  static_cast<int>(decoded.height), decoded.pixels.data(), &format, DIB_RGB_COLORS, SRCCOPY);
  return target.Taken();
}

// An icon (or cursor) drawn from its largest entry, a bitmap or a PNG, by the system's
// icon maker: its size is that entry's own, whatever the directory says (0 there is
// 256), and it is drawn in its proportions no larger than `fit`.
DecodedPicture DrawIconFile(std::span<const std::uint8_t> bytes, const PictureHeader& header, SIZE fit,
                        const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  if (header.entryBytes == 0 || header.entryAt > bytes.size() || header.entryBytes > bytes.size() - header.entryAt ||
      header.entryBytes > 0x7FFFFFFF || header.width > 0x7FFF || header.height > 0x7FFF)
    return FailedPicture(DecodeFailure::kDamaged, "its largest image lies outside the file");
  const BudgetCharge loading(budget, header.PictureLoaderBytes());
  if (!loading) return FailedPicture(DecodeFailure::kTooLarge);
  const SIZE size = Fitted(header.width, header.height, fit.cx, fit.cy);
  // The icon maker takes the entry's own bytes; it keeps nothing of them.
  std::vector<std::uint8_t> entry(bytes.begin() + static_cast<std::ptrdiff_t>(header.entryAt),
                                  bytes.begin() + static_cast<std::ptrdiff_t>(header.entryAt + header.entryBytes));
  // A PNG entry through the imaging component, laid over white: Wine's icon maker
  // gives its red and blue the other way round.
  if (entry.size() >= 8 && std::memcmp(entry.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    DecodedPicture picture = DrawPictureFile(entry, size, budget, room);
    picture.transparent = true;
    picture.pictureWidth = static_cast<std::int32_t>(header.width);
    picture.pictureHeight = static_cast<std::int32_t>(header.height);
    return picture;
  }
  HICON icon = ::CreateIconFromResourceEx(entry.data(), static_cast<DWORD>(entry.size()), TRUE, 0x00030000,
                                          static_cast<int>(header.width), static_cast<int>(header.height),
                                          LR_DEFAULTCOLOR);
  if (icon == nullptr) return FailedPicture(DecodeFailure::kDamaged, "the system cannot make an icon of it");
  BudgetCharge drawn;
  WhiteCanvas target(size.cx, size.cy);
  if (CanvasFits(size, budget, room, drawn) != DecodeFailure::kNone || !target.Made()) {
    ::DestroyIcon(icon);
    return FailedPicture(DecodeFailure::kTooLarge);
  }
  ::DrawIconEx(target.Dc(), 0, 0, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
  ::DestroyIcon(icon);
  DecodedPicture picture = target.Taken();
  picture.transparent = true;
  picture.pictureWidth = static_cast<std::int32_t>(header.width);
  picture.pictureHeight = static_cast<std::int32_t>(header.height);
  return picture;
}

}  // namespace

int HimetricToPixels(int himetric, int pixelsPerInch) {
  // 2540 HIMETRIC units are one inch; 64 bits so that no size can overflow.
  return static_cast<int>((static_cast<std::int64_t>(pixelsPerInch) * himetric + 1270) / 2540);
}

DecodedPicture DecodeDrawnPicture(std::span<const std::uint8_t> bytes, const DrawnPictureRequest& request,
                                  const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room) {
  const std::optional<PictureHeader> header = ReadPictureHeader(bytes);
  if (header && header->format == PictureFormat::kEnhancedMetafile) return DrawMetafile(bytes, request, budget, room);
  if (header && header->format == PictureFormat::kIcon)
    return DrawIconFile(bytes, *header, SIZE{request.fitWidth, request.fitHeight}, budget, room);
  if (header && header->format == PictureFormat::kPlaceableMetafile)
    return DrawPlaceableMetafile(bytes, SIZE{std::max(request.fitWidth, 1), std::max(request.fitHeight, 1)},
                                 request.dpiX, request.dpiY, request.milliseconds, budget, room);
  DecodedPicture failed;
  std::optional<LoadedPicture> picture = LoadedPicture::Load(bytes, budget, failed);
  if (!picture) return failed;
  DecodedPicture sized;
  sized.pictureWidth = HimetricToPixels(picture->HimetricWidth(), request.dpiX);
  sized.pictureHeight = HimetricToPixels(picture->HimetricHeight(), request.dpiY);
  if (sized.pictureWidth <= 0 || sized.pictureHeight <= 0)
    return FailedPicture(DecodeFailure::kDamaged, "the picture has no size to show");
  DWORD attributes = 0;
  const bool transparent =
      FAILED((*picture)->get_Attributes(&attributes)) || (attributes & PICTURE_TRANSPARENT) != 0;
  // A transparent picture is drawn through pixels no larger than the rectangle it is
  // stretched onto, which the view fills with them; an opaque one at its own size,
  // of which the view shows what its client area holds.
  const SIZE own{sized.pictureWidth, sized.pictureHeight};
  const auto within = [](LONG size, std::int32_t room) { return std::clamp<LONG>(size, 1, std::max(room, 1)); };
  const SIZE canvas = transparent ? Fitted(own.cx, own.cy, request.fitWidth, request.fitHeight)
                                  : SIZE{within(own.cx, request.clipWidth), within(own.cy, request.clipHeight)};
  DecodedPicture drawn = DrawOnWhite(*picture, canvas, transparent ? canvas : own, budget, room);
  drawn.transparent = transparent;
  drawn.pictureWidth = sized.pictureWidth;
  drawn.pictureHeight = sized.pictureHeight;
  return drawn;
}

DecodedPicture DecodeDocumentPicture(std::span<const std::uint8_t> bytes, RtfPictureDecode::Source source, SIZE size,
                                     std::uint32_t milliseconds, const std::shared_ptr<PreviewBudget>& budget,
                                     std::uint64_t room) {
  if (size.cx <= 0 || size.cy <= 0) return FailedPicture(DecodeFailure::kDamaged);
  switch (source) {
    case RtfPictureDecode::Source::kPictureFile:
      return DrawPictureFile(bytes, size, budget, room);
    case RtfPictureDecode::Source::kEnhancedMetafile: {
      const std::string defect = EnhancedMetafileDefect(bytes);
      if (!defect.empty()) return FailedPicture(DecodeFailure::kDamaged, defect);
      BudgetCharge copying;
      BoundedMetafile bounded;
      if (std::optional<DecodedPicture> failed = BoundForPlay(bytes, true, milliseconds, budget, copying, bounded))
        return std::move(*failed);
      return PlayEnhanced(bounded, size, milliseconds, budget, room);
    }
    case RtfPictureDecode::Source::kWindowsMetafile:
      return DrawWindowsMetafile(bytes, size, milliseconds, budget, room);
  }
  return FailedPicture(DecodeFailure::kDamaged);
}

DecodedPicture DecodePagePicture(std::span<const std::uint8_t> bytes, SIZE shown,
                                 const std::shared_ptr<PreviewBudget>& budget, std::uint64_t room,
                                 std::uint32_t milliseconds) {
  if (const std::optional<PictureHeader> header = ReadPictureHeader(bytes)) {
    // Photos and bitmaps by the imaging component, as the image view's: the picture
    // loader keeps some of every picture it loads, and a page may hold hundreds.
    if (const int type = RasterImageType(header->format); type != kImageUnknown) {
      if (header->width > kMostPagePictureSide || header->height > kMostPagePictureSide)
        return FailedPicture(DecodeFailure::kTooLarge);
      return DecodeImageBytes(bytes, type, budget, room, shown);
    }
    // A metafile from its bounded copy, at its own size at 96 pixels an inch.
    const SIZE most{kMostPagePictureSide, kMostPagePictureSide};
    if (header->format == PictureFormat::kPlaceableMetafile)
      return DrawPlaceableMetafile(bytes, most, 96, 96, milliseconds, budget, room);
    if (header->format == PictureFormat::kEnhancedMetafile) {
      DrawnPictureRequest request;
      request.fitWidth = request.fitHeight = request.clipWidth = request.clipHeight = kMostPagePictureSide;
      request.milliseconds = milliseconds;
      return DrawMetafile(bytes, request, budget, room);
    }
  }
  DecodedPicture failed;
  std::optional<LoadedPicture> picture = LoadedPicture::Load(bytes, budget, failed);
  if (!picture) return failed;
  // At its own size: a bitmap's pixels, anything else at 96 pixels an inch.
  int width = ::MulDiv(picture->HimetricWidth(), 96, 2540);
  int height = ::MulDiv(picture->HimetricHeight(), 96, 2540);
  SHORT type = PICTYPE_UNINITIALIZED;
  OLE_HANDLE handle = 0;
  BITMAP info{};
  if (SUCCEEDED((*picture)->get_Type(&type)) && type == PICTYPE_BITMAP && SUCCEEDED((*picture)->get_Handle(&handle)) &&
      ::GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(handle)), sizeof(info), &info) != 0) {
    width = info.bmWidth;
    height = info.bmHeight;
  }
  if (width <= 0 || height <= 0) return FailedPicture(DecodeFailure::kDamaged);
  if (width > kMostPagePictureSide || height > kMostPagePictureSide) return FailedPicture(DecodeFailure::kTooLarge);
  const PixelSize drawn = ShownPixelSize({static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)},
                                         shown.cx, shown.cy);
  const SIZE size{static_cast<LONG>(drawn.width), static_cast<LONG>(drawn.height)};
  return DrawOnWhite(*picture, size, size, budget, room);
}

}  // namespace preview
